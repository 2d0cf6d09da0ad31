#pragma once

#include "dsp/BaseDsp.h"
#include "dsp/ParameterIndex.h"

#include <array>
#include <cstddef>

namespace Kesk
{
struct ParameterSetting
{
    int index;
    float value;
};

// A session that works every part of the equaliser: all bands moved, boosted or cut and saturating, both
// gains, Mode off centre, Mix below full. Every parameter, in ParameterIndex order; each value is both the
// raw value the signal processing takes and the normalised value a host sets.
constexpr ParameterSetting busySession[numParameterIndices] = {
    {Power, 1.0f},
    {Mode, 0.35f},
    {Mix, 0.8f},
    {AutoListenOn, 0.0f},
    {InputGain, 0.7f},
    {OutputGain, 0.4f},
    {ListenBand, 0.0f},
    {LFOn, 1.0f},
    {LowFilterGain, 0.9f},
    {LowFilterFreq, 0.3f},
    {LowFilterSaturation, 0.6f},
    {LowMidFOn, 1.0f},
    {LowMediumFilterGain, 0.2f},
    {LowMediumFilterFreq, 0.6f},
    {LowMediumFilterSaturation, 0.3f},
    {MediumFOn, 1.0f},
    {MediumFilterGain, 0.75f},
    {MediumFilterFreq, 0.5f},
    {MediumFilterSaturation, 0.9f},
    {HighMidFOn, 1.0f},
    {HighMediumFilterGain, 0.1f},
    {HighMediumFilterFreq, 0.8f},
    {HighMediumFilterSaturation, 0.2f},
    {HighFOn, 1.0f},
    {HighFilterGain, 1.0f},
    {HighFilterFreq, 1.0f},
    {HighFilterSaturation, 1.0f},
    {VUMode, 1.0f},
};

constexpr bool inIndexOrder()
{
    for (int i = 0; i < numParameterIndices; ++i)
        if (busySession[i].index != i)
            return false;
    return true;
}
static_assert (inIndexOrder(), "busySession lists every parameter in ParameterIndex order");

// The session as values by ParameterIndex.
inline std::array<float, numParameterIndices> busySessionValues()
{
    std::array<float, numParameterIndices> values{};
    for (const auto& setting : busySession)
        values[(std::size_t) setting.index] = setting.value;
    return values;
}

inline void setBusySession (BaseDsp& dsp)
{
    for (const auto& setting : busySession)
        dsp.setParameter (setting.index, setting.value);
}
} // namespace Kesk
