#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kesk
{
// The framework's image component, with its picture drawn through the window's prepared pictures.
class Picture : public juce::ImageComponent
{
public:
    using juce::ImageComponent::ImageComponent;

    void paint (juce::Graphics& g) override;
};
} // namespace Kesk
