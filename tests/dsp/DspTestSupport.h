#pragma once

#include "dsp/OstrelDsp.h"
#include "dsp/ParameterIndex.h"

#include <cmath>
#include <complex>
#include <vector>

namespace dsptest
{
constexpr double pi = 3.141592653589793;

// A block of channels that the processing works on in place.
struct Block
{
    Block (int numChannels, int numSamples)
        : samples ((size_t) numChannels, std::vector<double> ((size_t) numSamples, 0.0))
    {
        for (auto& channel : samples)
            pointers.push_back (channel.data());
    }

    double* const* channels() { return pointers.data(); }
    double& at (int c, int n) { return samples[(size_t) c][(size_t) n]; }
    int size() const { return (int) samples[0].size(); }

    std::vector<std::vector<double>> samples;
    std::vector<double*> pointers;
};

inline std::complex<double> stageResponse (const double* c, double w)
{
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    return (c[0] + c[1] * z1 + c[3] * z2) / (1.0 + c[2] * z1 + c[4] * z2);
}

// Complex amplitude of frequency w (radians per sample) in y[start, end), by least squares on sin and cos.
inline std::complex<double> fitSine (const std::vector<double>& y, int start, int end, double w, int delay = 0)
{
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (int n = start; n < end; ++n)
    {
        const double s = std::sin (w * (n - delay)), c = std::cos (w * (n - delay));
        ss += s * s, sc += s * c, cc += c * c, ys += y[(size_t) n] * s, yc += y[(size_t) n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det; // sin coefficient
    const double b = (yc * ss - ys * sc) / det; // cos coefficient
    // a sin + b cos = Re (A e^{j w n}) with A = b - j a, relative to a unit sine's A = -j.
    return std::complex<double> (b, -a) / std::complex<double> (0.0, -1.0);
}
} // namespace dsptest
