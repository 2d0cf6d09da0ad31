#pragma once

namespace Kesk
{
// The number by which the processor, the signal processing and the editor name a parameter.
// It is not the framework's parameter index, which follows the order of registration.
enum ParameterIndex : int
{
    Power = 0,
    Mode,
    Mix,
    AutoListenOn,
    InputGain,
    OutputGain,
    ListenBand,
    LFOn,
    LowFilterGain,
    LowFilterFreq,
    LowFilterSaturation,
    LowMidFOn,
    LowMediumFilterGain,
    LowMediumFilterFreq,
    LowMediumFilterSaturation,
    MediumFOn,
    MediumFilterGain,
    MediumFilterFreq,
    MediumFilterSaturation,
    HighMidFOn,
    HighMediumFilterGain,
    HighMediumFilterFreq,
    HighMediumFilterSaturation,
    HighFOn,
    HighFilterGain,
    HighFilterFreq,
    HighFilterSaturation,
    VUMode,
    numParameterIndices
};

constexpr int maxParameters = 64;
} // namespace Kesk
