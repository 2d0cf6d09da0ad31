/*
 * Shows a level from 0 to 1 by drawing the matching frame of a vertical strip.
 */
#include "editor/ImageMeter.h"

#include "editor/PreparedPictures.h"
#include "editor/ProductImage.h"

#include <cmath>

namespace Kesk
{
ImageMeter::ImageMeter (const juce::String& imageName, juce::Rectangle<int> bounds)
    : Meter (bounds)
{
    image = loadProductImage (imageName);
    if (image.isValid())
    {
        frameWidth = image.getWidth();
        frameHeight = image.getHeight() / numFrames;
    }
    setBounds (bounds);
    setValue (0.0);
}

ImageMeter::~ImageMeter() = default;

void ImageMeter::paint (juce::Graphics& g)
{
    // A level that is not a number has no frame.
    if (std::isnan (value))
        return;
    // The cast cuts off the fraction: of frames 0 to 100, a value of 0.5 gives 50 and 0.999 gives
    // 99, so the last frame needs the full 1.0.
    const int f = (int) ((double) (float) (numFrames - 1) * value);
    const int frame = inverted ? numFrames - 1 - f : f;
    drawPicture (g, *this, image, {0, frame * frameHeight, frameWidth, frameHeight}, getLocalBounds());
}
} // namespace Kesk
