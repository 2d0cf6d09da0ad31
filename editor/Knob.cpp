#include "editor/Knob.h"

#include "editor/PreparedPictures.h"
#include "editor/ProductImage.h"

namespace Kesk
{
Knob::Knob (const juce::String& imageName, juce::Rectangle<int> bounds)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    filmstrip = loadProductImage (imageName);
    drawBounds = bounds;
    if (filmstrip.isValid())
    {
        frameWidth = filmstrip.getWidth() / imageColumns;
        frameHeight = filmstrip.getHeight() / numFrames;
    }
    setBounds (bounds);
}

Knob::~Knob()
{
    // The component must not point at its own look-and-feel while that is destroyed.
    if (customLookAndFeel != nullptr)
        setLookAndFeel (nullptr);
}

void Knob::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && onRightMouseDown)
        onRightMouseDown (event);
    juce::Slider::mouseDown (event);
}

void Knob::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && onRightMouseUp)
        onRightMouseUp (event);
    juce::Slider::mouseUp (event);
}

void Knob::paint (juce::Graphics& g)
{
    const double value = getValue();
    const double lo = getMinimum();
    const double hi = getMaximum();
    // An empty range has no travel: it shows the first frame.
    const int frame = hi > lo ? (int) (((double) (numFrames - 1) / (hi - lo)) * (value - lo)) : 0;
    drawPicture (g, *this, filmstrip, {imageColumn * frameWidth, frame * frameHeight, frameWidth, frameHeight},
                 {0, 0, drawBounds.getWidth(), drawBounds.getHeight()});

    if (caption.isNotEmpty())
    {
        g.setFont (*captionFont);
        g.setColour (captionColour);
        g.drawText (caption,
                    juce::Rectangle<float> ((float) captionX, (float) captionY, (float) drawBounds.getWidth(),
                                            (float) drawBounds.getHeight()),
                    juce::Justification::centred, false);
    }
}

double Knob::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    // The snap table is part of the maker's knob; this product never switches it on.
    return attemptedValue;
}
} // namespace Kesk
