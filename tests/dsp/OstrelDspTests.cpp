#include "dsp/OstrelDsp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST (OstrelDsp, ProcessedPathIsDelayedByTheLatency)
{
    Kesk::OstrelDsp dsp (nullptr);
    ASSERT_EQ (dsp.latencySamples, 32);
    dsp.prepare (48000.0, 64, 2, 2);

    std::vector<double> left (64, 0.0), right (64, 0.0);
    left[3] = 1.0;
    right[5] = -0.5;
    double* channels[] = { left.data(), right.data() };
    dsp.process (64, channels, channels);

    for (int n = 0; n < 64; ++n)
    {
        EXPECT_EQ (left[(size_t) n], n == 35 ? 1.0 : 0.0) << n;
        EXPECT_EQ (right[(size_t) n], n == 37 ? -0.5 : 0.0) << n;
    }
}
} // namespace
