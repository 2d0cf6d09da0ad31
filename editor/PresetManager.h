#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kesk
{
class BaseProcessor;

// A selector of the factory programs. The frame lays it out but never shows it: programs are
// chosen from the host.
class PresetManager : public juce::Component
{
public:
    explicit PresetManager (BaseProcessor& processor);

    void resized() override;

    BaseProcessor& baseProcessor;
    juce::ComboBox comboBox;
};
} // namespace Kesk
