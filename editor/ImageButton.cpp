/*
 * Picks one frame of a vertical strip by the button's state and draws it over the whole button.
 */
#include "editor/ImageButton.h"

#include "editor/PreparedPictures.h"

namespace Kesk
{
ImageButton::ImageButton (juce::Image newImage, juce::Rectangle<int> bounds)
    : juce::Button ("ImageButton")
{
    setBounds (bounds);
    setImage (std::move (newImage), 1);
}

ImageButton::~ImageButton() = default;

void ImageButton::setImage (juce::Image newImage, int frames)
{
    numFrames = frames;
    if (newImage != image)
        image = std::move (newImage);
    if (image.isValid())
    {
        // A strip 54 pixels high with 2 frames gives a frame height of 27; frames must not be 0.
        frameHeight = image.getHeight() / frames;
        frameWidth = image.getWidth();
    }
    else
    {
        frameHeight = 0;
        frameWidth = 0;
    }
    repaint();
}

void ImageButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // With the default table, released shows frame 0 and held down frame 1.
    const int frame = frameForState[down ? 1 : 0];
    drawPicture (g, *this, image, {0, frame * frameHeight, frameWidth, frameHeight}, getLocalBounds());
}
} // namespace Kesk
