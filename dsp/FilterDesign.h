#pragma once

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

constexpr int numBands = 5;

// LF, LMF, MF, HMF, HF.
constexpr BandDesign bandDesigns[numBands] = {
    {lowPass1, lowShelf1, 1.0, 20.0, 250.0, 0.5},
    {bandPass, peak, 1.0, 100.0, 2500.0, 1.0},
    {bandPass, peak, 1.7320508075688772, 250.0, 5000.0, 1.0},
    {bandPass, peak, 1.7320508075688772, 1000.0, 15000.0, 1.0},
    {highPass1, highShelf1, 1.0, 5000.0, 33000.0, 2.0},
};
} // namespace Kesk
