/*
 * Declares a slider that keeps the usual drag behaviour but paints itself: the value selects the
 * row of the filmstrip, imageColumn the column, and a caption can be drawn on top.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Kesk
{
// A rotary slider drawn as one frame of a filmstrip from the product bundle.
class Knob : public juce::Slider
{
public:
    Knob (const juce::String& imageName, juce::Rectangle<int> bounds);
    ~Knob() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

    std::function<void (const juce::MouseEvent&)> onRightMouseDown;
    std::function<void (const juce::MouseEvent&)> onRightMouseUp;
    // Painting takes its size from here and not from the component, so a later setBounds alone
    // does not rescale the picture.
    juce::Rectangle<int> drawBounds;
    int snapEnabled = 0;
    juce::Array<double> snapValues;
    juce::Array<double> snapThresholds;
    juce::Image filmstrip;
    int numFrames = 101;
    int frameWidth = 0;
    int frameHeight = 0;
    // The constructor derives frameWidth from this once; whoever changes it must update frameWidth
    // too.
    int imageColumns = 1;
    int imageColumn = 0;
    std::unique_ptr<juce::LookAndFeel> customLookAndFeel;
    juce::String caption;
    // Not owned. It must be set before the caption is, because paint dereferences it for a
    // non-empty caption.
    juce::Font* captionFont = nullptr;
    juce::Colour captionColour;
    int captionX = 0;
    int captionY = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace Kesk
