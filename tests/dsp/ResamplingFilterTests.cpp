/*
 * Checks the choice of oversampling factor and the filter tables designed for it. The table tests
 * design both filters for factors 4, 2 and 1, then measure gain, symmetry and how the two tables
 * relate; separate tests cover the stop band and the case without oversampling. A decimator for
 * factor F uses taps 0 to 32 * F, and the upsampler holds one row of taps per phase.
 */
#include "dsp/ResamplingFilters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct RateCase
{
    double rate;
    int factor;
};

class OversamplingFactor : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (OversamplingFactor, FollowsTheRate)
{
    EXPECT_EQ (Kesk::oversamplingFactorFor (GetParam().rate), GetParam().factor);
}

// The values sit on both sides of the two limits: 49999.9 still gives 4 and 50000 gives 2, 99999
// still gives 2 and 100000 gives 1.
INSTANTIATE_TEST_SUITE_P (ListedRates, OversamplingFactor,
                          ::testing::Values (RateCase{44100.0, 4}, RateCase{48000.0, 4}, RateCase{49999.9, 4},
                                             RateCase{50000.0, 2}, RateCase{88200.0, 2}, RateCase{96000.0, 2},
                                             RateCase{99999.0, 2}, RateCase{100000.0, 1}, RateCase{176400.0, 1},
                                             RateCase{192000.0, 1}));

class ResamplingTables : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { Kesk::designResamplingFilters (GetParam(), up, down); }

    double up[Kesk::maxOversampling][Kesk::upsamplerLength]{};
    double down[Kesk::maxDecimatorLength]{};
};

// The phases take turns producing output samples, so a constant input would come out with a ripple
// if their sums differed. That is why each row is summed by itself.
TEST_P (ResamplingTables, EachPhaseAndTheDecimatorHaveUnitGain)
{
    const int F = GetParam();
    for (int p = 0; p < F; ++p)
    {
        double sum = 0.0;
        for (double tap : up[p])
            sum += tap;
        EXPECT_NEAR (sum, 1.0, 1.4e-4) << "phase " << p;
    }
    double sum = 0.0;
    for (int i = 0; i <= 32 * F; ++i)
        sum += down[i];
    EXPECT_NEAR (sum, 1.0, 1.3e-5);
}

TEST_P (ResamplingTables, AreSymmetricAboutTheCentre)
{
    const int F = GetParam(), N = 32 * F;
    for (int i = 0; i <= N; ++i)
        EXPECT_NEAR (down[i], down[N - i], 1e-15) << i;
    // The interpolator is the same prototype split by phase, scaled by F.
    for (int p = 0; p < F; ++p)
        for (int j = 0; j < Kesk::upsamplerLength; ++j)
        {
            // Row p takes every F-th prototype tap starting at p. With F = 4, up[1][2] is tap 9
            // times 4, while up[1][32] would be tap 129, past the last tap 128, and must be zero.
            const int n = j * F + p;
            EXPECT_NEAR (up[p][j], n > N ? 0.0 : down[n] * F, 1e-15) << p << " " << j;
        }
}

INSTANTIATE_TEST_SUITE_P (Factors, ResamplingTables, ::testing::Values (4, 2, 1));

TEST (ResamplingTables, StopBandIsAttenuatedWhenOversampling)
{
    // Above the 0.95 pi / F cutoff plus the window's transition the decimator rejects by at least 60 dB.
    for (const int F : {4, 2})
    {
        double up[Kesk::maxOversampling][Kesk::upsamplerLength]{};
        double down[Kesk::maxDecimatorLength]{};
        Kesk::designResamplingFilters (F, up, down);
        for (double w = 1.3 * 3.141592653589793 / F; w < 3.14; w += 0.01)
        {
            // Evaluates the frequency response directly at w radians per oversampled sample; its
            // magnitude is the gain there.
            double re = 0.0, im = 0.0;
            for (int i = 0; i <= 32 * F; ++i)
                re += down[i] * std::cos (w * i), im -= down[i] * std::sin (w * i);
            EXPECT_LT (std::hypot (re, im), 1e-3) << "F " << F << " w " << w;
        }
    }
}

TEST (ResamplingTables, WithoutOversamplingBothArePureDelays)
{
    double up[Kesk::maxOversampling][Kesk::upsamplerLength]{};
    double down[Kesk::maxDecimatorLength]{};
    Kesk::designResamplingFilters (1, up, down);
    for (int i = 0; i <= 32; ++i)
    {
        EXPECT_NEAR (up[0][i], i == 16 ? 1.0 : 0.0, 1e-16) << i;
        EXPECT_NEAR (down[i], i == 16 ? 1.0 : 0.0, 1e-16) << i;
    }
    // The neighbours may carry a rounding residue, but the centre must be exactly 1 so that
    // samples pass through unscaled, 16 samples late in each filter.
    EXPECT_EQ (up[0][16], 1.0);
    EXPECT_EQ (down[16], 1.0);
}
} // namespace
