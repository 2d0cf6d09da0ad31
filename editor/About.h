#pragma once

#include "editor/Picture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kesk
{
// The About picture with the version line; a click anywhere on it sends it behind the background.
class About : public juce::Component
{
public:
    About();

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label versionLabel;
    Picture aboutImage{"AboutBackground"};
    juce::String versionText;
};
} // namespace Kesk
