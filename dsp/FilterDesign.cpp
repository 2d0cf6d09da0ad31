/*
 * Turns a filter type, frequency, q and linear gain into the five coefficients that runBiquad
 * uses. Terms shared by the types are computed from the limited frequency, the switch picks an
 * unnormalised numerator n0 to n2 and denominator d0 to d2, and the end scales by k and divides by
 * d0. Types whose numerators already contain the gain set k to 1; the others leave k at gain.
 */
#include "FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace Kesk
{
void designFilter (BiquadCoefficients& out, int type, double sampleRate, double frequency, double q, double gain)
{
    // Never above 99.5 % of Nyquist, where the bilinear transform folds over.
    const double f = std::min (frequency, 0.995 * sampleRate * 0.5);
    // The limit keeps w below pi, so for a positive frequency s and alpha stay positive and the
    // poles stay inside the unit circle. At 48 kHz a request for 30 kHz is designed at 23880 Hz.
    const double w = f * 6.283185307179586 / sampleRate;
    const double c = std::cos (w);
    const double s = std::sin (w);
    const double A = std::sqrt (gain);
    const double alpha = s / (2.0 * q);

    // The first-order cases leave n2 and d2 at zero, so their b2 and a2 come out as 0.
    double n0 = 1.0, n1 = 0.0, n2 = 0.0, d0 = 1.0, d1 = 0.0, d2 = 0.0, k = gain;

    // First-order rows: bilinear transform with tan(w/2) = s / (1 + c), multiplied through by (1 + c).
    const double firstD0 = 1.0 + s + c;
    const double firstD1 = s - 1.0 - c;

    switch (type)
    {
        case lowPass1:
            n0 = s, n1 = s, d0 = firstD0, d1 = firstD1;
            break;
        case highPass1:
            n0 = 1.0 + c, n1 = -(1.0 + c), d0 = firstD0, d1 = firstD1;
            break;
        case lowShelf1:
            // At DC the ratio is (n0 + n1) / (d0 + d1) = 2 * gain * s / (2 * s) = gain, and at
            // Nyquist it is 1. highShelf1 swaps the two ends.
            n0 = gain * s + 1.0 + c, n1 = gain * s - 1.0 - c, d0 = firstD0, d1 = firstD1, k = 1.0;
            break;
        case highShelf1:
            n0 = s + gain * (1.0 + c), n1 = s - gain * (1.0 + c), d0 = firstD0, d1 = firstD1, k = 1.0;
            break;
        case allPass1:
            n0 = s - 1.0 - c, n1 = 1.0 + s + c, d0 = firstD0, d1 = firstD1;
            break;
        case lowPass:
            n0 = (1.0 - c) / 2.0, n1 = 1.0 - c, n2 = (1.0 - c) / 2.0;
            d0 = 1.0 + alpha, d1 = -2.0 * c, d2 = 1.0 - alpha;
            break;
        case highPass:
            n0 = (1.0 + c) / 2.0, n1 = -(1.0 + c), n2 = (1.0 + c) / 2.0;
            d0 = 1.0 + alpha, d1 = -2.0 * c, d2 = 1.0 - alpha;
            break;
        case bandPass:
            n0 = alpha, n1 = 0.0, n2 = -alpha;
            d0 = 1.0 + alpha, d1 = -2.0 * c, d2 = 1.0 - alpha;
            break;
        case notch:
            n0 = 1.0, n1 = -2.0 * c, n2 = 1.0;
            d0 = 1.0 + alpha, d1 = -2.0 * c, d2 = 1.0 - alpha;
            break;
        case allPass:
            n0 = 1.0 - alpha, n1 = -2.0 * c, n2 = 1.0 + alpha;
            d0 = 1.0 + alpha, d1 = -2.0 * c, d2 = 1.0 - alpha;
            break;
        case lowShelf:
        {
            const double root = 2.0 * std::sqrt (A) * alpha;
            n0 = A * ((A + 1.0) - (A - 1.0) * c + root);
            n1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            n2 = A * ((A + 1.0) - (A - 1.0) * c - root);
            d0 = (A + 1.0) + (A - 1.0) * c + root;
            d1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            d2 = (A + 1.0) + (A - 1.0) * c - root;
            k = 1.0;
            break;
        }
        case highShelf:
        {
            const double root = 2.0 * std::sqrt (A) * alpha;
            n0 = A * ((A + 1.0) + (A - 1.0) * c + root);
            n1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            n2 = A * ((A + 1.0) + (A - 1.0) * c - root);
            d0 = (A + 1.0) - (A - 1.0) * c + root;
            d1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            d2 = (A + 1.0) - (A - 1.0) * c - root;
            k = 1.0;
            break;
        }
        // At the centre frequency the response is A / (1 / A) = A * A, which is why A is the root
        // of gain: a gain of 4 gives A = 2 and a peak of 4. gain must be above zero here because
        // alpha is divided by A.
        case peak:
            n0 = 1.0 + alpha * A, n1 = -2.0 * c, n2 = 1.0 - alpha * A;
            d0 = 1.0 + alpha / A, d1 = -2.0 * c, d2 = 1.0 - alpha / A;
            k = 1.0;
            break;
        default:
            break;
    }

    // runBiquad has no slot for a leading denominator term, so everything is divided by d0 to make
    // that term 1.
    out.b0 = k * n0 / d0;
    out.b1 = k * n1 / d0;
    out.a1 = d1 / d0;
    out.b2 = k * n2 / d0;
    out.a2 = d2 / d0;
}
} // namespace Kesk
