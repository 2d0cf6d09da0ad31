/*
 * Paints nothing, so whatever lies beneath stays visible while juce::Button handles the clicks.
 */
#include "editor/TransparentButton.h"

namespace Kesk
{
TransparentButton::TransparentButton()
    : juce::Button ("TransparentButton")
{
}

TransparentButton::~TransparentButton() = default;

void TransparentButton::paintButton (juce::Graphics&, bool, bool) {}
} // namespace Kesk
