/*
 * Provides a juce::Button that takes clicks within its bounds while its empty paint method leaves
 * the picture underneath unchanged.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kesk
{
// An invisible click area.
class TransparentButton : public juce::Button
{
public:
    TransparentButton();
    ~TransparentButton() override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentButton)
};
} // namespace Kesk
