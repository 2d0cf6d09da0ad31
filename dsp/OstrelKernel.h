#pragma once

// The per-sample processing of OstrelDsp. It is compiled once for the baseline instruction set and once
// for AVX2; everything here has internal linkage, so the two copies never mix at link time.

#include "dsp/OstrelDsp.h"

#include <cstdint>
#include <cstring>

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
constexpr double minDrive = 0.001;
constexpr double maxDrive = 44.6683592150963;                 // +33 dB
constexpr double negativeDriveIncrease = 0.30000000000000004; // per unit of Mix
constexpr double clipPoint = 3.0;

// Lane types: one channel, or mid and side side by side. Every lane does exactly the arithmetic of the
// one-channel code, so the results do not depend on how channels are grouped.
typedef double Pair __attribute__ ((vector_size (16)));
typedef double Quad __attribute__ ((vector_size (32)));

// The dot products of the resampling filters use the widest vector the instruction set has.
#if defined(__AVX2__)
typedef Quad Wide;
#else
typedef Pair Wide;
#endif
constexpr int wideLanes = sizeof (Wide) / sizeof (double);

template <typename V>
constexpr int lanesOf = 1;
template <>
constexpr int lanesOf<Pair> = 2;

template <typename V>
V splat (double x);
template <>
inline double splat<double> (double x)
{
    return x;
}
template <>
inline Pair splat<Pair> (double x)
{
    return Pair{x, x};
}

template <>
inline Quad splat<Quad> (double x)
{
    return Quad{x, x, x, x};
}

template <typename V>
V pack (const double* values);
template <>
inline double pack<double> (const double* values)
{
    return values[0];
}
template <>
inline Pair pack<Pair> (const double* values)
{
    return Pair{values[0], values[1]};
}

inline void unpack (double v, double* values) { values[0] = v; }
inline void unpack (Pair v, double* values) { values[0] = v[0], values[1] = v[1]; }

inline double magnitude (double x) { return x < 0.0 ? -x : x; }

// sum += a[0 .. wideLanes) * b[0 .. wideLanes), unaligned.
inline void multiplyAdd (Wide& sum, const double* a, const double* b)
{
    Wide wa, wb;
    std::memcpy (&wa, a, sizeof wa);
    std::memcpy (&wb, b, sizeof wb);
    sum += wa * wb;
}

// sum += a[0 .. wideLanes) * b
inline void multiplyAdd (Wide& sum, const double* a, double b)
{
    Wide wa;
    std::memcpy (&wa, a, sizeof wa);
    sum += wa * b;
}

inline double addLanes (Wide w)
{
    double sum = w[0];
    for (int i = 1; i < wideLanes; ++i)
        sum += w[i];
    return sum;
}

// DelayBuffer access without its inline members, which would be shared between the compiled copies.
inline const double* windowOf (const DelayBuffer& buffer, int channel)
{
    return buffer.data[channel] + buffer.position[channel];
}

inline void writeTo (DelayBuffer& buffer, int channel, double value)
{
    int& p = buffer.position[channel];
    buffer.data[channel][p] = value;
    buffer.data[channel][p + buffer.length] = value;
    if (++p == buffer.length)
        p = 0;
}

// Two bands side by side: twice the lanes of V.
template <typename V>
struct BandPairOf;
template <>
struct BandPairOf<double>
{
    typedef Pair type;
};
template <>
struct BandPairOf<Pair>
{
    typedef Quad type;
};

inline Pair join (double low, double high) { return Pair{low, high}; }
inline Quad join (Pair low, Pair high) { return __builtin_shufflevector (low, high, 0, 1, 2, 3); }
inline double half (Pair v, int which) { return v[which]; }
inline Pair half (Quad v, int which)
{
    return which == 0 ? __builtin_shufflevector (v, v, 0, 1) : __builtin_shufflevector (v, v, 2, 3);
}

// The split filters and saturators of bands 2k and 2k + 1 share one vector; the odd band count leaves the
// last group with band 4 in both halves.
constexpr int numBandGroups = (numBands + 1) / 2;
constexpr int bandInGroup (int group, int which)
{
    return 2 * group + which < numBands ? 2 * group + which : 2 * group;
}

// Transposed direct form II with coefficients at c[0..4] = b0, b1, a1, b2, a2.
template <typename C, typename V>
inline V runBiquad (const C* c, V& s1, V& s2, V in)
{
    const V out = c[0] * in + s1;
    // The old second state joins first, so the new state waits on only one product after the output.
    s1 = (c[1] * in + s2) - c[2] * out;
    s2 = c[3] * in - c[4] * out;
    return out;
}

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

template <typename V>
struct BandLanes
{
    typedef typename BandPairOf<V>::type Group;
    V eq1[numBands], eq2[numBands];
    Group split1[numBandGroups], split2[numBandGroups], dc[numBandGroups];
};

// The five bands on the F internal samples of one host-rate sample. The split filters and saturators hear
// only the kernel's input, never the bands before them, so they run first, two bands to a vector, each
// group over all F samples so that its states stay in registers; then the EQ stages form their chain, band
// after band over the F samples. The arithmetic is that of one band after the other on each internal
// sample; only the order differs.
template <int count, typename V>
inline void runBands (const V* in, V* out, const double* current, const SaturatorDrive* drives,
                      const BiquadCoefficients& dc, BandLanes<V>& s)
{
    typedef typename BandLanes<V>::Group Group;
    Group both[count];
    for (int p = 0; p < count; ++p)
        both[p] = join (in[p], in[p]);

    Group saturated[numBandGroups][count];
#pragma GCC unroll 3
    for (int k = 0; k < numBandGroups; ++k)
    {
        const int j0 = bandInGroup (k, 0), j1 = bandInGroup (k, 1);
        Group split[5];
        for (int i = 0; i < 5; ++i)
            split[i] = join (splat<V> (current[splitCoefficients + 5 * j0 + i]),
                             splat<V> (current[splitCoefficients + 5 * j1 + i]));
        const Group active = join (splat<V> (current[bandActive + j0]), splat<V> (current[bandActive + j1]));
        const Group positive = join (splat<V> (drives[j0].positive), splat<V> (drives[j1].positive));
        const Group negative = join (splat<V> (drives[j0].negative), splat<V> (drives[j1].negative));
        Group split1 = s.split1[k], split2 = s.split2[k], dcState = s.dc[k];
#pragma GCC unroll 4
        for (int p = 0; p < count; ++p)
        {
            const Group sp = runBiquad (split, split1, split2, both[p]);
            saturated[k][p] = active * saturateLanes (sp, positive, negative, dc, dcState);
        }
        s.split1[k] = split1, s.split2[k] = split2, s.dc[k] = dcState;
    }

    V y[count];
    for (int p = 0; p < count; ++p)
        y[p] = in[p];
#pragma GCC unroll 5
    for (int j = 0; j < numBands; ++j)
    {
        const double* eq = current + eqCoefficients + 5 * j;
        V eq1 = s.eq1[j], eq2 = s.eq2[j];
#pragma GCC unroll 4
        for (int p = 0; p < count; ++p)
            y[p] = runBiquad (eq, eq1, eq2, y[p]) + half (saturated[j / 2][p], j % 2);
        s.eq1[j] = eq1, s.eq2[j] = eq2;
    }
    for (int p = 0; p < count; ++p)
        out[p] = y[p];
}

template <typename V>
void loadLanes (const OstrelDsp& dsp, BandLanes<V>& lanes, int firstChannel)
{
    V split1[numBands], split2[numBands], dc[numBands];
    for (int j = 0; j < numBands; ++j)
    {
        double eq1[2]{}, eq2[2]{}, s1[2]{}, s2[2]{}, d[2]{};
        for (int c = 0; c < lanesOf<V>; ++c)
        {
            const BandState& state = dsp.bandStates[j][firstChannel + c];
            eq1[c] = state.eqState1, eq2[c] = state.eqState2;
            s1[c] = state.splitState1, s2[c] = state.splitState2;
            d[c] = dsp.dcBlockerStates[j][firstChannel + c];
        }
        lanes.eq1[j] = pack<V> (eq1), lanes.eq2[j] = pack<V> (eq2);
        split1[j] = pack<V> (s1), split2[j] = pack<V> (s2), dc[j] = pack<V> (d);
    }
    for (int k = 0; k < numBandGroups; ++k)
    {
        const int j0 = bandInGroup (k, 0), j1 = bandInGroup (k, 1);
        lanes.split1[k] = join (split1[j0], split1[j1]);
        lanes.split2[k] = join (split2[j0], split2[j1]);
        lanes.dc[k] = join (dc[j0], dc[j1]);
    }
}

template <typename V>
void storeLanes (OstrelDsp& dsp, const BandLanes<V>& lanes, int firstChannel)
{
    for (int j = 0; j < numBands; ++j)
    {
        double eq1[2], eq2[2], split1[2], split2[2], dc[2];
        unpack (lanes.eq1[j], eq1), unpack (lanes.eq2[j], eq2);
        unpack (half (lanes.split1[j / 2], j % 2), split1), unpack (half (lanes.split2[j / 2], j % 2), split2);
        unpack (half (lanes.dc[j / 2], j % 2), dc);
        for (int c = 0; c < lanesOf<V>; ++c)
        {
            BandState& state = dsp.bandStates[j][firstChannel + c];
            state.eqState1 = eq1[c], state.eqState2 = eq2[c];
            state.splitState1 = split1[c], state.splitState2 = split2[c];
            dsp.dcBlockerStates[j][firstChannel + c] = dc[c];
        }
    }
}

// Interpolation step of one channel: F internal samples from one host-rate value.
inline void interpolate (OstrelDsp& dsp, int channel, double in, double (&phases)[maxOversampling])
{
    DelayBuffer& up = *dsp.upsamplerHistory;
    const int pos = up.position[channel];
    up.data[channel][pos] = in;
    up.data[channel][pos + upsamplerLength] = in;
    // The 33 most recent inputs, oldest first, the new one last.
    const double* window = up.data[channel] + pos + 1;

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

    up.position[channel] = pos + 1 == upsamplerLength ? 0 : pos + 1;
}

// Decimation step of one channel: reads the history before this sample's internal values enter it.
template <int F>
inline double decimate (OstrelDsp& dsp, int channel, const double (&internal)[maxOversampling])
{
    constexpr int order = 32 * F;
    const double* window = windowOf (*dsp.decimatorHistory, channel);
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
        writeTo (*dsp.decimatorHistory, channel, internal[p]);
    return y;
}

inline double glide (double target, double current, double coefficient)
{
    return (target - current) * coefficient + current;
}

inline void smoothingStep (OstrelDsp& dsp)
{
    for (std::uint64_t i = 0; i < dsp.numSmoothed; ++i)
        dsp.smoothedCurrent[i] = glide (dsp.smoothedTarget[i], dsp.smoothedCurrent[i], dsp.smoothingCoefficient);
}

inline double followMeter (const OstrelDsp& dsp, double level, double metered)
{
    metered = metered * dsp.meterGain * dsp.meterScale;
    const double next = (magnitude (metered) - level) * dsp.meterCoefficient + level;
    // Written so that a NaN, which fails every comparison, starts the meter again from 0.
    return !(next >= 0.0) ? 0.0 : (1.0 < next ? 1.0 : next);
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
                dry[c] = windowOf (*dsp.dryDelay, c)[OstrelDsp::latency];
                writeTo (*dsp.dryDelay, c, static_cast<double> (inputs[c][n]));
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
