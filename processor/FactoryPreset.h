#pragma once

#include "dsp/ParameterIndex.h"

#include <juce_core/juce_core.h>

namespace Kesk
{
constexpr int maxFactoryPresets = 32;

// One factory program: normalised values (0 to 1, as the host sees them) by ParameterIndex.
struct FactoryPreset
{
    int index = 0;
    juce::String name;
    float values[maxParameters]{};
    int numValues = 0;
};
} // namespace Kesk
