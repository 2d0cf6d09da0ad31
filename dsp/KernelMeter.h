#pragma once

// The meter follower.
// Part of the kernel: included through OstrelKernel.h only, into both of its compiled copies, so
// everything here has internal linkage.

#include "KernelLanes.h"
#include "OstrelDsp.h"

namespace Kesk
{
namespace
{
inline double followMeter (const OstrelDsp& dsp, double level, double metered)
{
    metered = metered * dsp.meterGain * dsp.meterScale;
    const double next = (magnitude (metered) - level) * dsp.meterCoefficient + level;
    // Written so that a NaN, which fails every comparison, starts the meter again from 0.
    return !(next >= 0.0) ? 0.0 : (1.0 < next ? 1.0 : next);
}
} // namespace
} // namespace Kesk
