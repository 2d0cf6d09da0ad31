#pragma once

// The block loop of OstrelDsp, on the kernel's lanes, bands, resamplers and meter. It is compiled once for
// the baseline instruction set and once for AVX2; everything here has internal linkage, so the two copies
// never mix at link time.

#include "KernelBiquads.h"
#include "KernelLanes.h"
#include "KernelMeter.h"
#include "KernelResamplers.h"
#include "KernelSaturator.h"
#include "OstrelDsp.h"

#include <cstdint>

namespace Kesk
{
// Block processing entry points of one compiled copy of the kernel.
struct KernelEntry
{
    void (*processFloat) (OstrelDsp&, int, const float* const*, float* const*);
    void (*processDouble) (OstrelDsp&, int, const double* const*, double* const*);
};

KernelEntry baselineKernel();
KernelEntry avx2Kernel();
bool avx2KernelAvailable();

// Band processing of one channel, for the per-sample operations of OstrelDsp.
double kernelProcessSample (OstrelDsp& dsp, double x, int channel);
double kernelSaturate (OstrelDsp& dsp, double x, double amount, int channel, int band);

namespace
{
inline double glide (double target, double current, double coefficient)
{
    return (target - current) * coefficient + current;
}

inline void smoothingStep (OstrelDsp& dsp)
{
    for (std::uint64_t i = 0; i < dsp.numSmoothed; ++i)
        dsp.smoothedCurrent[i] = glide (dsp.smoothedTarget[i], dsp.smoothedCurrent[i], dsp.smoothingCoefficient);
}

// The block loop for one channel (V = double) or mid and side together (V = Pair), at the oversampling
// factor F, which is a constant here so that the per-phase values stay in registers.
template <typename V, int F, typename Sample>
void processLanes (OstrelDsp& dsp, int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    constexpr int numChannels = lanesOf<V>;
    const double (&m)[2][2] = dsp.midSideMatrix;
    const double* current = dsp.smoothedCurrent;
    double level = dsp.meterLevel.load (std::memory_order_relaxed);

    BandLanes<V> lanes;
    loadLanes (dsp, lanes, 0);

    // The interpolator hears only the input and the input gain, so it runs ahead over a chunk of samples:
    // its dot products then overlap instead of heading each sample's chain. The gain glides here exactly
    // as the smoothing step below moves it.
    constexpr int chunkLength = 32;
    double chunk[chunkLength][2][maxOversampling];
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = numSamples - start < chunkLength ? numSamples - start : chunkLength;
        double gain = current[inputGain];
        for (int i = 0; i < length; ++i)
        {
            if (inputGain < dsp.numSmoothed)
                gain = glide (dsp.smoothedTarget[inputGain], gain, dsp.smoothingCoefficient);
            double x[2] = {}, u[2] = {};
            for (int c = 0; c < numChannels; ++c)
                x[c] = inputs[c][start + i];
            if (numChannels == 2)
            {
                u[0] = m[0][0] * x[0] + m[0][1] * x[1];
                u[1] = m[1][0] * x[0] + m[1][1] * x[1];
            }
            else
            {
                u[0] = x[0];
            }
            for (int c = 0; c < numChannels; ++c)
                interpolate (dsp, c, gain * u[c], chunk[i][c]);
        }

        for (int n = start; n < start + length; ++n)
        {
            smoothingStep (dsp);

            SaturatorDrive drives[numBands];
            for (int j = 0; j < numBands; ++j)
                drives[j] = driveFor (current[bandSaturation + j], dsp.mix);

            double dry[2] = {}, y[2] = {};
            for (int c = 0; c < numChannels; ++c)
            {
                dry[c] = dsp.dryDelay->window (c)[OstrelDsp::latency];
                dsp.dryDelay->write (c, static_cast<double> (inputs[c][n]));
            }
            const double (&v)[2][maxOversampling] = chunk[n - start];

            // Mid and side share the lanes of one kernel run.
            const V weight = pack<V> (current + channelWeight);
            V vp[maxOversampling], w[maxOversampling];
            for (int p = 0; p < F; ++p)
            {
                const double in[2] = {v[0][p], numChannels == 2 ? v[1][p] : 0.0};
                vp[p] = pack<V> (in);
            }
            runBands<F> (vp, w, current, drives, dsp.dcBlocker, lanes);
            double z[2][maxOversampling]{};
            for (int p = 0; p < F; ++p)
            {
                double out[2];
                unpack ((w[p] - vp[p]) * weight + vp[p], out);
                for (int c = 0; c < numChannels; ++c)
                    z[c][p] = out[c];
            }

            for (int c = 0; c < numChannels; ++c)
                y[c] = decimate<F> (dsp, c, z[c]);

            if (numChannels == 2)
            {
                const double y0 = y[0], y1 = y[1];
                y[0] = m[0][0] * y0 + m[0][1] * y1;
                y[1] = m[1][0] * y0 + m[1][1] * y1;
            }

            double loudestWet = 0.0, loudestDry = 0.0;
            for (int c = 0; c < numChannels; ++c)
            {
                const double wet = y[c] * current[outputGain];
                outputs[c][n] = static_cast<Sample> ((wet - dry[c]) * current[power] + dry[c]);
                if (c == 0 || magnitude (wet) > magnitude (loudestWet))
                    loudestWet = wet;
                if (c == 0 || magnitude (dry[c]) > magnitude (loudestDry))
                    loudestDry = dry[c];
            }

            level = followMeter (dsp, level, dsp.vuMode == 0 ? loudestDry : dsp.vuMode == 1 ? loudestWet : 0.0);
            dsp.meterLevel.store (level, std::memory_order_relaxed);
        }
    }

    storeLanes (dsp, lanes, 0);
}

template <typename V, typename Sample>
void processChannels (OstrelDsp& dsp, int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    switch (dsp.oversampling)
    {
        case 4:
            processLanes<V, 4> (dsp, numSamples, inputs, outputs);
            break;
        case 2:
            processLanes<V, 2> (dsp, numSamples, inputs, outputs);
            break;
        default:
            processLanes<V, 1> (dsp, numSamples, inputs, outputs);
            break;
    }
}

template <typename Sample>
void processBlock (OstrelDsp& dsp, int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    if (numSamples <= 0)
        return;

    // The processor admits mono and stereo only; Mode weights exist for two channels.
    int numChannels = dsp.numInputs < dsp.numOutputs ? dsp.numInputs : dsp.numOutputs;
    numChannels = numChannels > 2 ? 2 : numChannels;
    if (numChannels == 2)
    {
        processChannels<Pair> (dsp, numSamples, inputs, outputs);
    }
    else if (numChannels == 1)
    {
        processChannels<double> (dsp, numSamples, inputs, outputs);
    }
    else
    {
        // No channel: the values still glide and the meter falls.
        double level = dsp.meterLevel.load (std::memory_order_relaxed);
        for (int n = 0; n < numSamples; ++n)
        {
            smoothingStep (dsp);
            level = followMeter (dsp, level, 0.0);
        }
        dsp.meterLevel.store (level, std::memory_order_relaxed);
    }
}

inline KernelEntry thisKernel()
{
    return {[] (OstrelDsp& dsp, int n, const float* const* in, float* const* out) { processBlock (dsp, n, in, out); },
            [] (OstrelDsp& dsp, int n, const double* const* in, double* const* out)
            { processBlock (dsp, n, in, out); }};
}
} // namespace
} // namespace Kesk
