#pragma once

#include "editor/Meter.h"

namespace Kesk
{
// A meter drawn as one frame of a vertical strip from the product bundle (the VU meter).
class ImageMeter : public Meter
{
public:
    ImageMeter (const juce::String& imageName, juce::Rectangle<int> bounds);
    ~ImageMeter() override;

    void paint (juce::Graphics& g) override;

    bool inverted = false;
    juce::Image image;
    int numFrames = 101;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageMeter)
};
} // namespace Kesk
