/*
 * Draws a button from a picture grid: the toggle state picks the row, the image column picks the
 * cell within it.
 */
#include "editor/Toggle.h"

#include "editor/PreparedPictures.h"
#include "editor/ProductImage.h"

namespace Kesk
{
Toggle::Toggle (const juce::String& imageName, juce::Rectangle<int> bounds)
    : juce::ToggleButton (juce::String())
{
    image = loadProductImage (imageName);
    // Without a valid picture both frame sizes stay 0.
    if (image.isValid())
    {
        frameWidth = image.getWidth();
        frameHeight = image.getHeight() / 2;
    }
    setBounds (bounds);
}

Toggle::~Toggle() = default;

void Toggle::setImageColumns (int count)
{
    if (count == imageColumns)
        return;
    imageColumns = count;
    // A picture 120 wide with 3 columns gives frames 40 wide, so column 2 starts at x = 80.
    frameWidth = image.isValid() ? image.getWidth() / count : 0;
}

void Toggle::setImageColumn (int column)
{
    if (column == imageColumn)
        return;
    imageColumn = column;
    repaint();
}

void Toggle::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (onDoubleClick)
        onDoubleClick (event);
    juce::ToggleButton::mouseDown (event);
}

void Toggle::paint (juce::Graphics& g)
{
    const bool on = getToggleState();
    // With onInSecondRow false, on draws row 0 and off row 1; true swaps them.
    const int row = on == onInSecondRow ? 1 : 0;
    drawPicture (g, *this, image, {imageColumn * frameWidth, row * frameHeight, frameWidth, frameHeight},
                 getLocalBounds());
}
} // namespace Kesk
