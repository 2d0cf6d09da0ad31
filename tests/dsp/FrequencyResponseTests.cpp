/*
 * Feeds quiet sines through a prepared Kesk::OstrelDsp and checks their gain and phase against the
 * response computed from the coefficients that the object designed itself. A case moves one band
 * to an end of its gain range, then for each of twelve frequencies prepares again, renders one
 * block and fits a sine to its second half. Both sides share the coefficients, so a mismatch
 * points at the rendering, not at the filter design.
 */
#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

namespace
{
using dsptest::Block;

// rate, band, boost (+18 dB) or cut (-18 dB)
using ResponseCase = std::tuple<double, int, bool>;

class WholePathResponse : public ::testing::TestWithParam<ResponseCase>
{
};

// Rendered sines through the whole path (resampling included) against the product of the five designed
// EQ stages evaluated at the internal rate.
TEST_P (WholePathResponse, MatchesTheDesignedStages)
{
    const auto [rate, band, boost] = GetParam();
    Kesk::OstrelDsp dsp (nullptr);
    const int length = (int) (0.2 * rate);
    dsp.prepare (rate, length, 2, 2);
    // Gain indices of neighbouring bands lie four apart. This has to follow prepare, because a
    // changed configuration resets the parameters.
    dsp.setParameter (Kesk::LowFilterGain + 4 * band, boost ? 1.0f : 0.0f);
    const double internalRate = dsp.oversampling * rate;

    const double lowest = 20.0, highest = 0.4 * rate / 2.0;
    for (int k = 0; k < 12; ++k)
    {
        // Logarithmic spacing: at a rate of 48000, k = 0 gives 20 Hz and k = 11 gives 9600 Hz.
        const double f = lowest * std::pow (highest / lowest, k / 11.0);
        std::complex<double> expected = 1.0;
        for (int j = 0; j < Kesk::numBands; ++j)
            expected *= dsptest::stageResponse (dsp.smoothedTarget + Kesk::eqCoefficients + 5 * j,
                                                2.0 * dsptest::pi * f / internalRate);

        dsp.prepare (rate, length, 2, 2); // snaps the glide, clears the state
        Block block (2, length);
        const double w = 2.0 * dsptest::pi * f / rate;
        for (int n = 0; n < length; ++n)
            block.at (0, n) = 0.003 * std::sin (w * n);
        dsp.process (length, block.channels(), block.channels());

        // Skipping the first half leaves out the onset transient; the remaining 0.1 s still spans
        // two cycles at 20 Hz.
        const auto measured = dsptest::fitSine (block.samples[0], length / 2, length, w, 32) / 0.003;
        const double expectedDb = 20.0 * std::log10 (std::abs (expected));
        EXPECT_NEAR (20.0 * std::log10 (std::abs (measured)), expectedDb, 0.05) << f << " Hz";
        EXPECT_NEAR (std::arg (measured / expected), 0.0, 0.006) << f << " Hz";
        // Equal mid and side processing cancels in the right channel.
        const auto crosstalk = dsptest::fitSine (block.samples[1], length / 2, length, w, 32) / 0.003;
        EXPECT_LT (std::abs (crosstalk), 1e-6) << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryBand, WholePathResponse,
                          ::testing::Combine (::testing::Values (48000.0, 96000.0, 192000.0),
                                              ::testing::Range (0, Kesk::numBands), ::testing::Bool()),
                          [] (const auto& info)
                          {
                              // Gives names such as Rate48000Band0Boost; the int cast drops the
                              // decimal point, which gtest does not accept in names.
                              return "Rate" + std::to_string ((int) std::get<0> (info.param)) + "Band" +
                                     std::to_string (std::get<1> (info.param)) +
                                     (std::get<2> (info.param) ? "Boost" : "Cut");
                          });
} // namespace
