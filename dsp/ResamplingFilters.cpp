/*
 * Picks the internal rate factor and computes the interpolator and decimator for it. Both are one
 * windowed sinc of 32 F + 1 taps, differing in gain and layout: the interpolator is split into F
 * phases, the decimator stays one row.
 */
#include "ResamplingFilters.h"

#include <cmath>

namespace Kesk
{
namespace
{
constexpr double pi = 3.141592653589793;

double sinc (double x) { return std::abs (x) <= 2.220446049250313e-16 ? 1.0 : std::sin (x) / x; }

// Chebyshev polynomial of order n, also outside [-1, 1].
double chebyshev (int n, double y)
{
    if (std::abs (y) <= 1.0)
        return std::cos (n * std::acos (y));
    return std::cosh (n * std::log (y + std::sqrt (y * y - 1.0)));
}
} // namespace

int oversamplingFactorFor (double sampleRate)
{
    if (sampleRate < 50000.0)
        return 4;
    if (sampleRate < 100000.0)
        return 2;
    return 1;
}

void designResamplingFilters (int oversampling, double (&upsamplerTaps)[maxOversampling][upsamplerLength],
                              double (&decimatorTaps)[maxDecimatorLength])
{
    const int F = oversampling;
    // At F = 1 the sinc falls on its zeros except at the centre, so both filters come down to
    // practically a plain delay.
    const double cutoff = F == 1 ? pi : 2.9845130209103035 / F; // 0.95 pi / F
    const int order = 32 * F;
    const int numTaps = order + 1;
    const double half = order / 2;

    // Dolph-Chebyshev window with 72 dB side lobes: 8.982453499564576 = acosh (10^(72/20)).
    const double x0 = std::cosh (8.982453499564576 / order);
    const double rho = 0.0005023772863019159;
    double terms[maxDecimatorLength / 2 + 1]{};
    double sumAtCentre = 0.0;
    for (int k = 1; k <= order / 2; ++k)
    {
        // k stops at order / 2, which keeps the cosine positive: below -1 the logarithm in
        // chebyshev would have no real value.
        terms[k] = chebyshev (order, x0 * std::cos (k * pi / numTaps));
        sumAtCentre += terms[k];
    }

    double window[maxDecimatorLength]{};
    for (int n = 0; n <= order; ++n)
    {
        double sum = 0.0;
        for (int k = 1; k <= order / 2; ++k)
            sum += terms[k] * std::cos (2.0 * pi * k * (n - half) / numTaps);
        window[n] = (1.0 + rho * sum) / (1.0 + rho * sumAtCentre);
    }

    // The interpolator's gain carries the factor F of the rate raise.
    const double upsamplerGain = F * cutoff / pi;
    for (int p = 0; p < F; ++p)
    {
        for (int j = 0; j < upsamplerLength; ++j)
        {
            const int n = j * F + p;
            // With F = 4, j = 32 and p = 1, n is 129, past the last tap 128, so the phase is
            // padded with zero and window is not read there.
            upsamplerTaps[p][j] = n > order ? 0.0 : sinc ((n - half) * cutoff) * upsamplerGain * window[n];
        }
    }

    for (int i = 0; i <= order; ++i)
        decimatorTaps[i] = sinc ((i - half) * cutoff) * (cutoff / pi) * window[i];
}
} // namespace Kesk
