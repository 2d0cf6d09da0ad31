/*
 * Computes the processor's output one sample at a time. Each sample moves the smoothed values,
 * delays the dry input, turns a stereo pair into sum and difference, upsamples by F, runs the
 * five-band kernel at the higher rate, decimates, turns the pair back, blends it with the dry
 * signal and updates the meter. Filter states and delay lines carry over between calls, so cutting
 * a run into blocks of other sizes gives the same result while the settings stay put.
 */
#pragma once

#include "dsp/OstrelDsp.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The per-sample processing written out in its plainest order, from the configuration and targets of an
// OstrelDsp, with its own state. Faster kernels must stay within rounding of it.
class ReferenceDsp
{
public:
    // Keeps a reference, so the source must outlive this object. Channel count and factor are read
    // once, here, so construct it after the source has been configured. Smoothing resumes from the
    // source's current values, but the delay lines start silent.
    explicit ReferenceDsp (const Kesk::OstrelDsp& source)
        : dsp (source)
    {
        numChannels = std::min (source.numInputs, source.numOutputs);
        F = source.oversampling;
        std::copy (std::begin (source.smoothedCurrent), std::end (source.smoothedCurrent), current);
        for (int c = 0; c < numChannels; ++c)
        {
            dry[c].assign (32, 0.0);
            up[c].assign (33, 0.0);
            down[c].assign ((size_t) (32 * F + 1), 0.0);
        }
    }

    // Targets, Mix and vuMode are read from the source at every sample, so set parameters there.
    void process (int numSamples, const double* const* in, double* const* out)
    {
        const auto& t = dsp.smoothedTarget;
        for (int n = 0; n < numSamples; ++n)
        {
            for (int i = 0; i < Kesk::numSmoothedValues; ++i)
                current[i] = current[i] + (t[i] - current[i]) * dsp.smoothingCoefficient;
            double x[2]{}, d[2]{}, u[2]{}, y[2]{};
            for (int c = 0; c < numChannels; ++c)
            {
                x[c] = in[c][n];
                d[c] = dry[c].front();
                dry[c].erase (dry[c].begin());
                dry[c].push_back (x[c]);
            }
            // 1/sqrt(2) makes the sum and difference step its own inverse: (1, 0) becomes (0.707,
            // 0.707), and the same step after decimation gives (1, 0) again.
            const double s = 0.7071067811865476;
            if (numChannels == 2)
                u[0] = s * (x[0] + x[1]), u[1] = s * (x[0] - x[1]);
            else
                u[0] = x[0];
            for (int c = 0; c < numChannels; ++c)
            {
                // up[c]: newest last.
                up[c].erase (up[c].begin());
                up[c].push_back (current[Kesk::inputGain] * u[c]);
                double z[4]{};
                for (int p = 0; p < F; ++p)
                {
                    double v = 0.0;
                    for (int k = 0; k < 33; ++k)
                        v += dsp.upsamplerTaps[p][k] * up[c][(size_t) (32 - k)];
                    const double w = kernel (v, c);
                    z[p] = v + (w - v) * current[Kesk::channelWeight + c];
                }
                // The sum is taken before this sample's z values are stored. With F = 4, L is 129
                // and tap 1 meets down[128], the previous sample's z[3]. A centre tap at 16 * F
                // thus delays by 16 input samples; with the upsampler's 16 that matches the 32 of
                // the dry line.
                const int L = 32 * F + 1;
                double sum = 0.0;
                for (int i = 0; i < L; ++i) // tap i meets the value written i samples ago, tap 0 the oldest
                    sum += dsp.decimatorTaps[i] * down[c][(size_t) (i == 0 ? 0 : L - i)];
                y[c] = sum;
                for (int p = 0; p < F; ++p)
                {
                    down[c].erase (down[c].begin());
                    down[c].push_back (z[p]);
                }
            }
            if (numChannels == 2)
            {
                const double y0 = y[0], y1 = y[1];
                y[0] = s * (y0 + y1), y[1] = s * (y0 - y1);
            }
            double wetMax = 0.0, dryMax = 0.0;
            for (int c = 0; c < numChannels; ++c)
            {
                const double wet = y[c] * current[Kesk::outputGain];
                out[c][n] = d[c] + (wet - d[c]) * current[Kesk::power];
                // The value keeps its sign, so magnitudes are compared on both sides; on a tie the
                // first channel stays.
                if (std::abs (wet) > std::abs (wetMax))
                    wetMax = wet;
                if (std::abs (d[c]) > std::abs (dryMax))
                    dryMax = d[c];
            }
            const double m = (dsp.vuMode == 0   ? dryMax
                              : dsp.vuMode == 1 ? wetMax
                                                : 0.0) *
                             dsp.meterGain * dsp.meterScale;
            meter = std::clamp (meter + (std::abs (m) - meter) * dsp.meterCoefficient, 0.0, 1.0);
        }
    }

    double meter = 0.0;
    double current[Kesk::numSmoothedValues]{};

private:
    // Transposed direct form II with coefficients ordered b0, b1, a1, b2, a2. s[0] must be updated
    // first because it needs the old s[1].
    static double biquad (const double* c, double* s, double in)
    {
        const double out = c[0] * in + s[0];
        s[0] = c[1] * in - c[2] * out + s[1];
        s[1] = c[3] * in - c[4] * out;
        return out;
    }

    // The equalisers run in series on y, while each split filter hears the untouched input x. A
    // band's saturation is added before the next equaliser. Inactive bands are still computed, so
    // their filter states keep moving.
    double kernel (double x, int c)
    {
        double y = x;
        for (int j = 0; j < 5; ++j)
        {
            const double e = biquad (current + Kesk::eqCoefficients + 5 * j, eq[j][c], y);
            const double sp = biquad (current + Kesk::splitCoefficients + 5 * j, split[j][c], x);
            y = e + current[Kesk::bandActive + j] * saturate (sp, current[Kesk::bandSaturation + j], j, c);
        }
        return y;
    }

    double saturate (double x, double amount, int j, int c)
    {
        const double drive = 0.001 + amount * (44.6683592150963 - 0.001);
        const double d = x > 0.0 ? drive : drive * (1.0 + dsp.mix * 0.30000000000000004);
        const double t = std::clamp (d * x, -3.0, 3.0);
        // At the clamp limit of 3 this gives 36 * 3 / 108 = 1, so the curve meets its ceiling
        // without a step. With d = 2 and x = 0.5, t is 1, shaped is 0.778 and r is 2 * (0.389 -
        // 0.5) = -0.222: just the change, not the signal.
        const double shaped = (t * t + 27.0) * t / (9.0 * t * t + 27.0);
        const double r = 2.0 * (shaped / d - x);
        const auto& b = dsp.dcBlocker;
        const double out = b.b0 * r + dc[j][c];
        dc[j][c] = b.b1 * r - b.a1 * out;
        return out;
    }

    const Kesk::OstrelDsp& dsp;
    int numChannels = 0;
    int F = 1;
    std::vector<double> dry[2], up[2], down[2];
    double eq[5][2][2]{}, split[5][2][2]{}, dc[5][2]{};
};
