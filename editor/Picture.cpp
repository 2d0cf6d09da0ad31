/*
 * Draws the component's whole image through the window's prepared pictures, in the rectangle its
 * placement gives, rounded outwards to whole pixels.
 */
#include "editor/Picture.h"

#include "editor/PreparedPictures.h"

namespace Kesk
{
void Picture::paint (juce::Graphics& g)
{
    const auto& shown = getImage();
    if (!shown.isValid())
        return;
    g.setOpacity (1.0f);
    const auto placed = getImagePlacement().appliedTo (shown.getBounds().toFloat(), getLocalBounds().toFloat());
    drawPicture (g, *this, shown, shown.getBounds(), placed.getSmallestIntegerContainer());
}
} // namespace Kesk
