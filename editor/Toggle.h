#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Kesk
{
// An on/off button drawn as one cell of a grid of two rows (off and on) and one or more columns.
class Toggle : public juce::ToggleButton
{
public:
    Toggle (const juce::String& imageName, juce::Rectangle<int> bounds);
    ~Toggle() override;

    void setImageColumns (int count);
    void setImageColumn (int column);

    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool onInSecondRow = false;
    std::function<void (const juce::MouseEvent&)> onDoubleClick;
    juce::Image image;
    int frameWidth = 0;
    int frameHeight = 0;
    int imageColumns = 1;
    int imageColumn = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace Kesk
