#pragma once

// The polyphase interpolator and the decimator of one channel.
// Part of the kernel: included through OstrelKernel.h only, into both of its compiled copies, so
// everything here has internal linkage.

#include "KernelLanes.h"
#include "OstrelDsp.h"

namespace Kesk
{
namespace
{
// Interpolation step of one channel: F internal samples from one host-rate value.
inline void interpolate (OstrelDsp& dsp, int channel, double in, double (&phases)[maxOversampling])
{
    DelayBuffer& up = *dsp.upsamplerHistory;
    // prepare makes it that long; known here, the write's offsets become constants.
    if (up.length != upsamplerLength)
        __builtin_unreachable();
    // The 33 most recent inputs, oldest first, the new one last: the window before the write, one sample
    // on, ends at the second copy of the slot that the write fills.
    const double* window = up.window (channel) + 1;
    up.write (channel, in);

    // All phases side by side in each row; four sets of sums shorten the dependency chains.
    constexpr int groups = maxOversampling / wideLanes;
    Wide sums[4][groups]{};
    for (int k = 0; k + 3 < upsamplerLength; k += 4)
        for (int a = 0; a < 4; ++a)
            for (int g = 0; g < groups; ++g)
                multiplyAdd (sums[a][g], dsp.upsamplerRows[k + a] + g * wideLanes, window[k + a]);
    for (int g = 0; g < groups; ++g)
    {
        multiplyAdd (sums[0][g], dsp.upsamplerRows[upsamplerLength - 1] + g * wideLanes, window[upsamplerLength - 1]);
        const Wide sum = (sums[0][g] + sums[1][g]) + (sums[2][g] + sums[3][g]);
        for (int i = 0; i < wideLanes; ++i)
            phases[g * wideLanes + i] = sum[i];
    }
}

// Decimation step of one channel: reads the history before this sample's internal values enter it.
template <int F>
inline double decimate (OstrelDsp& dsp, int channel, const double (&internal)[maxOversampling])
{
    constexpr int order = 32 * F;
    DelayBuffer& history = *dsp.decimatorHistory;
    const double* window = history.window (channel);
    const double* taps = dsp.decimatorRow;
    constexpr int numSums = 16 / wideLanes;
    Wide sums[numSums]{};
    for (int i = 0; i < order; i += 16)
        for (int a = 0; a < numSums; ++a)
            multiplyAdd (sums[a], taps + i + a * wideLanes, window + i + a * wideLanes);
    Wide total = sums[0];
    for (int a = 1; a < numSums; ++a)
        total += sums[a];
    const double y = addLanes (total) + taps[order] * window[order];

    for (int p = 0; p < F; ++p)
        history.write (channel, internal[p]);
    return y;
}
} // namespace
} // namespace Kesk
