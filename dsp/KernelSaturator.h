#pragma once

// The bands' saturator: an asymmetric rational clipper that keeps only its distortion products.
// Part of the kernel: included through OstrelKernel.h only, into both of its compiled copies, so
// everything here has internal linkage.

#include "FilterDesign.h"
#include "KernelLanes.h"

namespace Kesk
{
namespace
{
constexpr double minDrive = 0.001;
constexpr double maxDrive = 44.6683592150963;                 // +33 dB
constexpr double negativeDriveIncrease = 0.30000000000000004; // per unit of Mix
constexpr double clipPoint = 3.0;

// Drive for the positive half and the (harder) negative half.
struct SaturatorDrive
{
    double positive;
    double negative;
};

inline SaturatorDrive driveFor (double amount, double mix)
{
    const double drive = minDrive + amount * (maxDrive - minDrive);
    return {drive, drive * (1.0 + mix * negativeDriveIncrease)};
}

template <typename V>
inline V saturateLanes (V x, V positiveDrive, V negativeDrive, const BiquadCoefficients& dc, V& state)
{
    const V d = x > splat<V> (0.0) ? positiveDrive : negativeDrive;
    V t = d * x;
    // Written so that they become single min and max instructions.
    t = t < splat<V> (clipPoint) ? t : splat<V> (clipPoint);
    t = t > splat<V> (-clipPoint) ? t : splat<V> (-clipPoint);
    // This rational curve reaches +-1 at t = +-3; scaled back by the drive in the same division, only the
    // distortion products remain.
    const V r = 2.0 * ((t * t + 27.0) * t / ((9.0 * t * t + 27.0) * d) - x);
    const V out = dc.b0 * r + state;
    state = dc.b1 * r - dc.a1 * out;
    return out;
}
} // namespace
} // namespace Kesk
