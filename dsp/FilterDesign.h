#pragma once

#include "ParameterRanges.h"

namespace Kesk
{
// Coefficients of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), already divided by a0.
// The member order is also the order of a band's five smoothed slots.
struct BiquadCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double b2 = 0.0;
    double a2 = 0.0;
};

enum FilterType : int
{
    lowPass1 = 1,
    highPass1,
    lowShelf1,
    highShelf1,
    allPass1,
    lowPass,
    highPass,
    bandPass,
    notch,
    allPass,
    lowShelf,
    highShelf,
    peak
};

// Fills all five coefficients of one filter. gain is a linear amplitude factor; first-order types ignore q.
// An unknown type gives the plain gain.
void designFilter (BiquadCoefficients& out, int type, double sampleRate, double frequency, double q, double gain);

// How each band's frequency control maps onto its two filters.
struct BandDesign
{
    FilterType splitType;
    FilterType eqType;
    double q;
    double minFrequency;
    double maxFrequency;
    double frequencyScale;
};

// LF, LMF, MF, HMF, HF.
constexpr BandDesign bandDesigns[numBands] = {
    {lowPass1, lowShelf1, 1.0, bandFrequencyRanges[0].minFrequency, bandFrequencyRanges[0].maxFrequency, 0.5},
    {bandPass, peak, 1.0, bandFrequencyRanges[1].minFrequency, bandFrequencyRanges[1].maxFrequency, 1.0},
    {bandPass, peak, 1.7320508075688772, bandFrequencyRanges[2].minFrequency, bandFrequencyRanges[2].maxFrequency, 1.0},
    {bandPass, peak, 1.7320508075688772, bandFrequencyRanges[3].minFrequency, bandFrequencyRanges[3].maxFrequency, 1.0},
    {highPass1, highShelf1, 1.0, bandFrequencyRanges[4].minFrequency, bandFrequencyRanges[4].maxFrequency, 2.0},
};
} // namespace Kesk
