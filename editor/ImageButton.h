#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kesk
{
// A push button drawn as one frame of a vertical strip: one frame released, another held down.
class ImageButton : public juce::Button
{
public:
    ImageButton (juce::Image image, juce::Rectangle<int> bounds);
    ~ImageButton() override;

    void setImage (juce::Image newImage, int frames);

    int frameForState[2] = {0, 1};
    juce::Image image;
    int numFrames = 1;
    int frameWidth = 0;
    int frameHeight = 0;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButton)
};
} // namespace Kesk
