/*
 * Shows a picture with the version text near its top right corner and drops behind its sibling
 * components on a click.
 */
#include "editor/About.h"

#include "ProductResources.h"
#include "SharedResources.h"
#include "editor/PluginInfo.h"

#include <cmath>

namespace Kesk
{
About::About()
    : juce::Component ("About")
{
    setOpaque (true);
    aboutImage.setImage (
        juce::ImageCache::getFromMemory (ProductResources::About_png, ProductResources::About_pngSize));
    // The image covers the whole component and takes the clicks, so mouseUp hears them only
    // through this listener.
    aboutImage.addMouseListener (this, false);
    addAndMakeVisible (aboutImage);

    versionText = juce::String ("VERSION ") + productVersion + " BUILD " + juce::String (productBuildNumber);

    const auto typeface = juce::Typeface::createSystemTypefaceFor (SharedResources::source_sans_pro_otf,
                                                                   (size_t) SharedResources::source_sans_pro_otfSize);
    const juce::Font font = juce::Font (typeface).withHeight (14.0f);

    // The label is sized for the text at height 16, which leaves room around the 14 it is drawn at.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font.withHeight (16.0f), versionText, 0.0f, 0.0f);
    // A count of -1 measures every glyph; rounding up avoids losing a fraction of the width.
    const auto width = (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
    versionLabel.setSize (width, 14);
    versionLabel.setText (versionText, juce::dontSendNotification);
    versionLabel.setFont (font);
    addAndMakeVisible (versionLabel);
}

void About::mouseUp (const juce::MouseEvent&) { toBack(); }

// An opaque component must paint all of its area, including where the image leaves gaps.
void About::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff000000)); }

void About::resized()
{
    aboutImage.setBounds (getLocalBounds());
    // At width 800, a label 160 wide starts at 525 and ends 115 before the right edge.
    versionLabel.setTopLeftPosition (getWidth() - versionLabel.getWidth() - 115, 115);
}
} // namespace Kesk
