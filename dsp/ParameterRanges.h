#pragma once

// What the parameters' 0-to-1 values stand for. The signal processing, the value texts and the printed
// knob scales of the artwork (resources/artwork/ostrel_artwork.py reads this file) all take them from here.

namespace Kesk
{
constexpr int numBands = 5;

struct FrequencyRange
{
    double minFrequency;
    double maxFrequency;
};

// Hz; a band's frequency control runs exponentially from one end to the other.
constexpr FrequencyRange bandFrequencyRanges[numBands] = {
    {20.0, 250.0},     // LF
    {100.0, 2500.0},   // LMF
    {250.0, 5000.0},   // MF
    {1000.0, 15000.0}, // HMF
    {5000.0, 33000.0}, // HF
};

// dB either side of 0: Input Gain and Output Gain, and each band's Gain.
constexpr double gainSpan = 24.0;
constexpr double bandGainSpan = 18.0;
} // namespace Kesk
