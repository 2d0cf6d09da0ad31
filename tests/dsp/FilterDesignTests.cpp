/*
 * Designs filters with Kesk::designFilter and judges the coefficients by their frequency response
 * or by direct comparison. A table pairs filter types with a gain, a Q and the analog transfer
 * function to follow; the parameterised test evaluates both sides at the same frequencies. The
 * remaining tests cover unity gain, unknown types, the upper frequency limit and the zero terms of
 * first-order designs.
 */
#include "dsp/FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

namespace
{
using Complex = std::complex<double>;
using Kesk::BiquadCoefficients;
constexpr double pi = 3.141592653589793;

// Evaluates the transfer function on the unit circle, w in radians per sample. The leading
// denominator coefficient is taken as 1 and a1 and a2 are added to it, so the sign convention of
// the feedback terms matters. At w = 0 the result is (b0 + b1 + b2) / (1 + a1 + a2).
Complex responseOf (const BiquadCoefficients& c, double w)
{
    const Complex z1 = std::polar (1.0, -w), z2 = z1 * z1;
    return (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
}

// Analog prototypes in S = j tan(w/2) / tan(w0/2): the bilinear transform prewarped at the design frequency
// maps them exactly onto the digital designs.
struct AnalogCase
{
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    int type;
    // A linear factor, not decibels: 7.943 is about 18 dB.
    double gain;
    double q;
    std::function<Complex (Complex, double g, double q)> prototype;
};

Complex shelfA (double g) { return std::sqrt (g); }

const AnalogCase analogCases[] = {
    {"lowPass1", Kesk::lowPass1, 1.7, 1.0, [] (Complex s, double g, double) { return g / (s + 1.0); }},
    {"highPass1", Kesk::highPass1, 0.6, 1.0, [] (Complex s, double g, double) { return g * s / (s + 1.0); }},
    {"lowShelf1", Kesk::lowShelf1, 4.0, 1.0, [] (Complex s, double g, double) { return (s + g) / (s + 1.0); }},
    {"lowShelf1Cut", Kesk::lowShelf1, 0.2, 1.0, [] (Complex s, double g, double) { return (s + g) / (s + 1.0); }},
    {"highShelf1", Kesk::highShelf1, 3.0, 1.0, [] (Complex s, double g, double) { return (1.0 + g * s) / (1.0 + s); }},
    {"allPass1", Kesk::allPass1, 1.3, 1.0, [] (Complex s, double g, double) { return g * (1.0 - s) / (1.0 + s); }},
    {"lowPass", Kesk::lowPass, 1.2, 0.7, [] (Complex s, double g, double q) { return g / (s * s + s / q + 1.0); }},
    {"highPass", Kesk::highPass, 0.8, 2.0,
     [] (Complex s, double g, double q) { return g * s * s / (s * s + s / q + 1.0); }},
    {"bandPass", Kesk::bandPass, 1.0, 1.7320508075688772,
     [] (Complex s, double g, double q) { return g * (s / q) / (s * s + s / q + 1.0); }},
    {"notch", Kesk::notch, 0.9, 3.0,
     [] (Complex s, double g, double q) { return g * (s * s + 1.0) / (s * s + s / q + 1.0); }},
    {"allPass", Kesk::allPass, 1.1, 0.9,
     [] (Complex s, double g, double q) { return g * (s * s - s / q + 1.0) / (s * s + s / q + 1.0); }},
    {"lowShelf", Kesk::lowShelf, 5.0, 0.8,
     [] (Complex s, double g, double q)
     {
         const Complex A = shelfA (g), r = std::sqrt (A) / q;
         // At S = 0 this gives A * A = g, here 5; for large S the quotient tends to 1 / A and the
         // outer A brings the response back to 1.
         return A * (s * s + r * s + A) / (A * s * s + r * s + 1.0);
     }},
    {"highShelf", Kesk::highShelf, 0.3, 1.2,
     [] (Complex s, double g, double q)
     {
         const Complex A = shelfA (g), r = std::sqrt (A) / q;
         // The low shelf mirrored: 1 at S = 0, and A * A = g, here 0.3, for large S.
         return A * (A * s * s + r * s + 1.0) / (s * s + r * s + A);
     }},
    {"peakBoost", Kesk::peak, 7.943282347242816, 1.0,
     [] (Complex s, double g, double q)
     {
         const double A = std::sqrt (g);
         // At the design frequency S = j, so s * s + 1 vanishes and (A / q) / (1 / (A * q)) leaves
         // A * A = g, whatever q is.
         return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
     }},
    {"peakCut", Kesk::peak, 0.125, 1.7320508075688772,
     [] (Complex s, double g, double q)
     {
         const double A = std::sqrt (g);
         return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
     }},
};

class AnalogResponse : public ::testing::TestWithParam<AnalogCase>
{
};

TEST_P (AnalogResponse, MatchesPrototypeInMagnitudeAndPhase)
{
    const AnalogCase& test = GetParam();
    for (const double rate : {44100.0, 192000.0})
    {
        for (const double f0 : {35.0, 1000.0, 12000.0})
        {
            BiquadCoefficients c;
            Kesk::designFilter (c, test.type, rate, f0, test.q, test.gain);
            const double w0 = 2.0 * pi * f0 / rate;
            for (const double f : {10.0, 100.0, 900.0, 1000.0, 5000.0, 15000.0, 20000.0})
            {
                const double w = 2.0 * pi * f / rate;
                // At f = f0 = 1000 the tangents cancel and S is j. The highest f, 20000, stays
                // below the lower Nyquist limit of 22050, which keeps the tangent finite and
                // positive.
                const Complex s (0.0, std::tan (w / 2.0) / std::tan (w0 / 2.0));
                const Complex expected = test.prototype (s, test.gain, test.q);
                const Complex actual = responseOf (c, w);
                EXPECT_NEAR (std::abs (actual), std::abs (expected), 1e-9 * std::max (1.0, std::abs (expected)))
                    << test.name << " rate " << rate << " f0 " << f0 << " f " << f;
                // A vanishing response has no usable phase, as for the notch at f = f0, where the
                // numerator is zero. Taking the phase of the quotient avoids a false difference of
                // 2 pi between angles on either side of pi.
                if (std::abs (expected) > 1e-6)
                    EXPECT_NEAR (std::arg (actual / expected), 0.0, 1e-9)
                        << test.name << " rate " << rate << " f0 " << f0 << " f " << f;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryType, AnalogResponse, ::testing::ValuesIn (analogCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (FilterDesign, ZeroDecibelShelvesAndPeakAreIdentity)
{
    for (const int type : {Kesk::lowShelf1, Kesk::highShelf1, Kesk::lowShelf, Kesk::highShelf, Kesk::peak})
    {
        BiquadCoefficients c;
        Kesk::designFilter (c, type, 176400.0, 1118.0, 1.7320508075688772, 1.0);
        for (const double w : {0.001, 0.1, 1.0, 3.0})
            EXPECT_NEAR (std::abs (responseOf (c, w) - 1.0), 0.0, 1e-12) << type << " w " << w;
    }
}

TEST (FilterDesign, UnknownTypesGiveThePlainGain)
{
    // All three must end in the same fallback, which scales the signal by the gain and keeps no
    // filter memory.
    for (const int type : {0, 14, -3})
    {
        BiquadCoefficients c;
        Kesk::designFilter (c, type, 48000.0, 1000.0, 1.0, 2.5);
        EXPECT_EQ (c.b0, 2.5);
        EXPECT_EQ (c.b1, 0.0);
        EXPECT_EQ (c.a1, 0.0);
        EXPECT_EQ (c.b2, 0.0);
        EXPECT_EQ (c.a2, 0.0);
    }
}

TEST (FilterDesign, FrequencyIsClampedBelowNyquist)
{
    // HF at frequency 1 asks for 66 kHz; at 22050 Hz with F = 4 the design stops at 43879.5 Hz.
    BiquadCoefficients asked, clamped, below;
    // The limit is 0.4975 of the rate, just under Nyquist at 44100. Without it the prewarping
    // angle would be pi * 66000 / 88200 = 2.35, past pi / 2, where the tangent is negative.
    Kesk::designFilter (asked, Kesk::highShelf1, 88200.0, 66000.0, 1.0, 4.0);
    Kesk::designFilter (clamped, Kesk::highShelf1, 88200.0, 43879.5, 1.0, 4.0);
    Kesk::designFilter (below, Kesk::highShelf1, 88200.0, 43800.0, 1.0, 4.0);
    EXPECT_EQ (asked.b0, clamped.b0);
    EXPECT_EQ (asked.b1, clamped.b1);
    EXPECT_EQ (asked.a1, clamped.a1);
    // A frequency slightly under the limit must still change the design, which shows that the
    // clamp does not start lower.
    EXPECT_NE (asked.a1, below.a1);
}

TEST (FilterDesign, FirstOrderDesignsHaveNoSecondOrderTerms)
{
    // The comparison with zero is exact: any remainder in b2 or a2 would bring the second delay
    // into a first-order filter.
    for (const int type : {Kesk::lowPass1, Kesk::highPass1, Kesk::lowShelf1, Kesk::highShelf1, Kesk::allPass1})
    {
        BiquadCoefficients c;
        Kesk::designFilter (c, type, 48000.0, 500.0, 3.0, 2.0);
        EXPECT_EQ (c.b2, 0.0) << type;
        EXPECT_EQ (c.a2, 0.0) << type;
    }
}
} // namespace
