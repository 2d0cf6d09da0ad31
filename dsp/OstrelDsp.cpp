#include "OstrelDsp.h"

#include "OstrelKernel.h"

#include "ParameterIndex.h"
#include "ParameterRanges.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Kesk
{
namespace
{
// Level of each listened band at band frequency 0, 0.5 and 1 (dB), LF to HF.
constexpr double bandListenLevels[OstrelDsp::numListenGains] = {
    -24.8, -21.4, -18.8, // LF
    -22.8, -22.6, -22.8, // LMF
    -24.6, -24.5, -25.2, // MF
    -24.5, -25.0, -26.5, // HMF
    -25.2, -30.9, -43.7, // HF
};

// With 1 / sqrt(2) the matrix is its own inverse, because 2 * scale * scale is 1, so applying it
// twice gives back the left and right samples.
constexpr double midSideScale = 0.7071067811865476;

double decibelsToGain (double dB) { return std::pow (10.0, dB / 20.0); }

double controlToGain (double value) { return decibelsToGain (value * (2.0 * gainSpan) - gainSpan); }

// The processor's test for a changed rate; a rate it counts as unchanged must not reset the parameters.
bool sameRate (double a, double b)
{
    // An infinite rate would make the tolerance below infinite as well, so such values are
    // compared directly; NaN then equals nothing and counts as a change.
    if (!std::isfinite (a) || !std::isfinite (b))
        return a == b;
    return std::abs (a - b) <= std::max (DBL_MIN, DBL_EPSILON * std::max (std::abs (a), std::abs (b)));
}

void storeCoefficients (double* slots, const BiquadCoefficients& c)
{
    slots[0] = c.b0;
    slots[1] = c.b1;
    slots[2] = c.a1;
    slots[3] = c.b2;
    slots[4] = c.a2;
}

// A plain sum: finite while every value is finite, unless it overflows. A false alarm only sends a block
// down the careful path, which finds nothing to mend. Four 16-byte vectors of sums keep it short.
template <typename T>
inline bool sumIsFinite (const T* values, int count)
{
    typedef T Vector __attribute__ ((vector_size (16)));
    constexpr int lanes = sizeof (Vector) / sizeof (T);
    Vector sums[4]{};
    int i = 0;
    for (; i + 4 * lanes <= count; i += 4 * lanes)
        for (int k = 0; k < 4; ++k)
        {
            Vector x;
            std::memcpy (&x, values + i + k * lanes, sizeof x);
            sums[k] += x;
        }
    const Vector total = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    T sum = 0;
    for (int k = 0; k < lanes; ++k)
        sum += total[k];
    for (; i < count; ++i)
        sum += values[i];
    return std::isfinite (sum);
}

bool allFinite (const double* values, int count)
{
    return std::all_of (values, values + count, [] (double x) { return std::isfinite (x); });
}

void runKernel (const KernelEntry& kernel, OstrelDsp& dsp, int n, const float* const* in, float* const* out)
{
    kernel.processFloat (dsp, n, in, out);
}

void runKernel (const KernelEntry& kernel, OstrelDsp& dsp, int n, const double* const* in, double* const* out)
{
    kernel.processDouble (dsp, n, in, out);
}

// The rare paths stay out of line, so that the usual one keeps short.

__attribute__ ((noinline, cold)) void mendDryDelay (DelayBuffer& dry, int numChannels)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < 2 * dry.length; ++i)
            if (!std::isfinite (dry.data[c][i]))
                dry.data[c][i] = 0.0;
}

// Runs the block in chunks with every non-finite input sample at 0; the kernel gives the same result
// for any split of a block.
template <typename Sample>
__attribute__ ((noinline, cold)) void processMended (const KernelEntry& kernel, OstrelDsp& dsp, int numSamples,
                                                     const Sample* const* inputs, Sample* const* outputs,
                                                     int numChannels)
{
    constexpr int chunkLength = 64;
    Sample chunk[2][chunkLength];
    const Sample* chunkInputs[2] = {chunk[0], chunk[1]};
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = std::min (chunkLength, numSamples - start);
        Sample* chunkOutputs[2] = {};
        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < length; ++i)
            {
                const Sample x = inputs[c][start + i];
                chunk[c][i] = std::isfinite (x) ? x : Sample (0);
            }
            chunkOutputs[c] = outputs[c] + start;
        }
        runKernel (kernel, dsp, length, chunkInputs, chunkOutputs);
    }
}

template <typename Sample>
__attribute__ ((noinline, cold)) void silenceNonFinite (Sample* const* outputs, int numSamples, int numChannels)
{
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < numSamples; ++n)
            if (!std::isfinite (outputs[c][n]))
                outputs[c][n] = Sample (0);
}
} // namespace

KernelEntry baselineKernel() { return thisKernel(); }

bool avx2KernelAvailable()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

double kernelSaturate (OstrelDsp& dsp, double x, double amount, int channel, int band)
{
    const SaturatorDrive drive = driveFor (amount, dsp.mix);
    return saturateLanes (x, drive.positive, drive.negative, dsp.dcBlocker, dsp.dcBlockerStates[band][channel]);
}

double kernelProcessSample (OstrelDsp& dsp, double x, int channel)
{
    BandLanes<double> lanes;
    // The band states are worked on in a local copy, so storeLanes has to follow runBands or the
    // filters would forget this sample.
    loadLanes (dsp, lanes, channel);
    SaturatorDrive drives[numBands];
    for (int j = 0; j < numBands; ++j)
        drives[j] = driveFor (dsp.smoothedCurrent[bandSaturation + j], dsp.mix);
    double y = 0.0;
    runBands<1> (&x, &y, dsp.smoothedCurrent, drives, dsp.dcBlocker, lanes);
    storeLanes (dsp, lanes, channel);
    return y;
}

OstrelDsp::OstrelDsp (BaseProcessor* ownerProcessor)
    : BaseDsp (ownerProcessor)
{
    midSideMatrix[0][0] = midSideScale;
    midSideMatrix[0][1] = midSideScale;
    midSideMatrix[1][0] = midSideScale;
    midSideMatrix[1][1] = -midSideScale;
    std::copy (std::begin (bandListenLevels), std::end (bandListenLevels), std::begin (listenLevels));

    upsamplerHistory = new DelayBuffer();
    decimatorHistory = new DelayBuffer();
    dryDelay = new DelayBuffer();

    latencySamples = latency;
    useAvx2Kernel = avx2KernelAvailable();

    resetParameterState();
    vuMode = 1;
    meterLevel.store (0.0, std::memory_order_relaxed);

    for (int i = 0; i < numListenGains; ++i)
        listenGains[i] = decibelsToGain (listenReference - listenLevels[i]);
}

OstrelDsp::~OstrelDsp()
{
    for (DelayBuffer* buffer : {upsamplerHistory, decimatorHistory, dryDelay})
    {
        if (buffer != nullptr)
        {
            buffer->release();
            delete buffer;
        }
    }
}

// Sets targets, not current values, and leaves the coefficient targets alone; prepare follows it
// with updateCoefficients and then the copy into smoothedCurrent.
void OstrelDsp::resetParameterState()
{
    smoothedTarget[power] = 1.0;
    smoothedTarget[inputGain] = 1.0;
    smoothedTarget[outputGain] = 1.0;
    smoothedTarget[channelWeight] = 1.0;
    smoothedTarget[channelWeight + 1] = 1.0;
    listenBand = 0;
    mix = 1.0;
    for (auto& band : bands)
        band = BandSettings();
}

void OstrelDsp::prepare (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs)
{
    // Compared with the previous call's rate, as the processor does, so that rates creeping by less than
    // the tolerance never add up to a reset that the processor would not follow with a re-send.
    const bool changed = !sameRate (newSampleRate, lastPreparedSampleRate) || newBlockSize != blockSize ||
                         newNumInputs != numInputs || newNumOutputs != numOutputs;
    lastPreparedSampleRate = newSampleRate;

    if (changed)
    {
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
        numInputs = newNumInputs;
        numOutputs = newNumOutputs;

        smoothingCoefficient = 1.0 - std::exp (-1.0 / (0.05 * sampleRate));
        numSmoothed = numSmoothedValues;
        oversampling = oversamplingFactorFor (sampleRate);
        designResamplingFilters (oversampling, upsamplerTaps, decimatorTaps);
        prepareKernelTables();

        const int numChannels = std::min (numInputs, numOutputs);
        upsamplerHistory = upsamplerHistory->recreate (numChannels, upsamplerLength);
        decimatorHistory = decimatorHistory->recreate (numChannels, 32 * oversampling + 1);
        dryDelay = dryDelay->recreate (numChannels, latency);

        meterCoefficient = 1.0 - std::exp (-1.0 / (0.175 * sampleRate));
        designFilter (dcBlocker, highPass1, sampleRate, 0.5, 1.0, 1.0);

        resetParameterState();
        updateCoefficients();
        vuMode = 1;
    }

    for (std::uint64_t i = 0; i < numSmoothed; ++i)
        smoothedCurrent[i] = smoothedTarget[i];
    dryDelay->clear();
    dryDelayUnchecked = false;
    resetProcessingState();
}

void OstrelDsp::resetProcessingState()
{
    upsamplerHistory->clear();
    decimatorHistory->clear();
    meterLevel.store (0.0, std::memory_order_relaxed);
    for (auto& band : bandStates)
        for (auto& state : band)
            state = BandState();
    for (auto& band : dcBlockerStates)
        for (auto& state : band)
            state = 0.0;
}

// Cases that return touch values which need no filter design; those that break reach
// updateCoefficients, as the band targets depend on them. Indices outside the range are ignored,
// and a new parameter that is not a band control needs its own case, or the default would take it
// for one.
void OstrelDsp::setParameter (int index, float rawValue)
{
    const double value = rawValue;
    if (index < 0 || index >= numParameterIndices)
        return;

    switch (index)
    {
        case Power:
            smoothedTarget[power] = value >= 0.5 ? 1.0 : 0.0;
            return;
        case Mode:
        {
            double weight0 = 1.0, weight1 = 1.0;
            if (std::min (numInputs, numOutputs) == 2)
            {
                // Either side of 0.5 one channel's weight falls along a parabola while the other
                // stays at 1: 0.75 gives a = 0.5 and weight0 = 0.75, and 1 gives weight0 = 0.
                double a = value - 0.5, b = 0.5 - value;
                a = a > 0.0 ? 2.0 * a : 0.0;
                b = b > 0.0 ? 2.0 * b : 0.0;
                weight0 = 1.0 - a * a;
                weight1 = 1.0 - b * b;
            }
            smoothedTarget[channelWeight] = weight0;
            smoothedTarget[channelWeight + 1] = weight1;
            return;
        }
        case Mix:
            mix = value;
            break;
        case AutoListenOn:
            return;
        case InputGain:
            smoothedTarget[inputGain] = controlToGain (value);
            return;
        case OutputGain:
            smoothedTarget[outputGain] = controlToGain (value);
            return;
        case ListenBand:
            // 0 listens to no band; 1 to 5 select LF to HF, matched against j + 1 in
            // updateCoefficients.
            listenBand = static_cast<int> (value);
            break;
        case VUMode:
            vuMode = static_cast<int> (value);
            return;
        default:
        {
            // Band parameters: On, Gain, Freq, Saturation for each band from LF on.
            auto& band = bands[(index - LFOn) / 4];
            switch ((index - LFOn) % 4)
            {
                case 0:
                    band.enabled = value > 0.5;
                    break;
                case 1:
                    band.gain = value;
                    break;
                case 2:
                    band.frequency = value;
                    break;
                default:
                    band.saturation = value;
                    break;
            }
            break;
        }
    }
    updateCoefficients();
}

void OstrelDsp::updateCoefficients()
{
    const double rate = oversampling * sampleRate;
    const double mixOrOne = listenBand != 0 ? 1.0 : mix;

    for (int j = 0; j < numBands; ++j)
    {
        const BandDesign& design = bandDesigns[j];
        const BandSettings& band = bands[j];
        const double v = static_cast<float> (band.frequency);
        const double f =
            design.frequencyScale * std::exp (std::log (design.minFrequency) +
                                              v * (std::log (design.maxFrequency) - std::log (design.minFrequency)));
        const double on = band.enabled ? 1.0 : 0.0;

        BiquadCoefficients split;
        designFilter (split, design.splitType, rate, f, design.q, 1.0);

        BiquadCoefficients eq;
        double active = 0.0;
        if (listenBand == 0)
        {
            const double dB = std::abs (2.0 * band.gain - 1.0) * (mix * on * bandGainSpan);
            designFilter (eq, design.eqType, rate, f, design.q, decibelsToGain (dB));
            if (band.gain < 0.5)
            {
                // Exchanging numerator and denominator turns the boost into a cut of the same size.
                const BiquadCoefficients boost = eq;
                eq = {1.0 / boost.b0, boost.a1 / boost.b0, boost.b1 / boost.b0, boost.a2 / boost.b0,
                      boost.b2 / boost.b0};
            }
            active = on;
        }
        else if (listenBand == j + 1)
        {
            // Level matching, interpolated over the gains at band frequency 0, 0.5 and 1.
            const double x = std::clamp (2.0 * v, 0.0, 2.0);
            const int i = static_cast<int> (x);
            const double fraction = x - i;
            const double lo = listenGains[3 * j + i];
            const double hi = listenGains[3 * j + 1 + std::min (i, 1)];
            const double g = lo + (hi - lo) * fraction;
            eq = split;
            eq.b0 *= 2.0 * g;
            eq.b1 *= 2.0 * g;
            eq.b2 *= 2.0 * g;
            active = on;
        }

        smoothedTarget[bandActive + j] = active;
        smoothedTarget[bandSaturation + j] = band.saturation * mixOrOne;
        storeCoefficients (smoothedTarget + eqCoefficients + 5 * j, eq);
        storeCoefficients (smoothedTarget + splitCoefficients + 5 * j, split);
    }
}

double OstrelDsp::saturate (double x, double amount, int channel, int band)
{
    return kernelSaturate (*this, x, amount, channel, band);
}

double OstrelDsp::processSample (double x, int channel) { return kernelProcessSample (*this, x, channel); }

void OstrelDsp::prepareKernelTables()
{
    // Interpolator rows in window order (oldest first), all phases side by side.
    for (int k = 0; k < upsamplerLength; ++k)
        for (int p = 0; p < maxOversampling; ++p)
            upsamplerRows[k][p] = p < oversampling ? upsamplerTaps[p][upsamplerLength - 1 - k] : 0.0;

    // Decimator taps in window order: tap 0 meets the oldest value, tap i >= 1 the one written i ago.
    const int length = 32 * oversampling + 1;
    // With a length of 65, row 64, the newest value, gets tap 1 and row 1 gets tap 64.
    decimatorRow[0] = decimatorTaps[0];
    for (int k = 1; k < length; ++k)
        decimatorRow[k] = decimatorTaps[length - k];
}

// The recursive states keep a non-finite value for ever; a value that reached the decimator at the last
// sample shows in its newest F entries. Anything non-finite elsewhere has already reached the output.
// A sum, like sumIsFinite, so it may raise a false alarm; processingStateIsFinite decides.
bool OstrelDsp::recursiveStateIsFinite (int numChannels) const
{
    double sum = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        for (int j = 0; j < numBands; ++j)
        {
            const BandState& s = bandStates[j][c];
            sum += ((s.eqState1 + s.eqState2) + (s.splitState1 + s.splitState2)) + dcBlockerStates[j][c];
        }
        const double* newest = decimatorHistory->window (c) + decimatorHistory->length - oversampling;
        for (int p = 0; p < oversampling; ++p)
            sum += newest[p];
    }
    return std::isfinite (sum);
}

bool OstrelDsp::processingStateIsFinite (int numChannels) const
{
    for (int c = 0; c < numChannels; ++c)
    {
        if (!allFinite (upsamplerHistory->data[c], 2 * upsamplerHistory->length) ||
            !allFinite (decimatorHistory->data[c], 2 * decimatorHistory->length))
            return false;
        for (int j = 0; j < numBands; ++j)
        {
            const BandState& s = bandStates[j][c];
            const double values[] = {s.eqState1, s.eqState2, s.splitState1, s.splitState2, dcBlockerStates[j][c]};
            if (!allFinite (values, 5))
                return false;
        }
    }
    return std::isfinite (meterLevel.load (std::memory_order_relaxed));
}

// A non-finite input sample enters as 0, the dry delay included, so that it never reaches a filter state
// or the Power crossfade. Finite input so large that the processing overflows gives non-finite output:
// those samples become 0 and the processing state starts again as a prepare leaves it, parameters and
// smoothed values untouched.
template <typename Sample>
void OstrelDsp::processGuarded (int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    const KernelEntry kernel = useAvx2Kernel ? avx2Kernel() : baselineKernel();
    const int numChannels = std::min ({numInputs, numOutputs, 2});
    if (numSamples <= 0 || numChannels <= 0)
    {
        runKernel (kernel, *this, numSamples, inputs, outputs);
        return;
    }

    if (dryDelayUnchecked)
    {
        // The bypass passes every value through, so its dry delay may hold what the processing must not.
        mendDryDelay (*dryDelay, numChannels);
        dryDelayUnchecked = false;
    }

    bool inputLooksFinite = true;
    for (int c = 0; c < numChannels; ++c)
        inputLooksFinite = inputLooksFinite && sumIsFinite (inputs[c], numSamples);
    if (inputLooksFinite)
        runKernel (kernel, *this, numSamples, inputs, outputs);
    else
        processMended (kernel, *this, numSamples, inputs, outputs, numChannels);

    bool outputLooksFinite = true;
    for (int c = 0; c < numChannels; ++c)
        outputLooksFinite = outputLooksFinite && sumIsFinite (outputs[c], numSamples);
    if (outputLooksFinite && recursiveStateIsFinite (numChannels))
        return;
    silenceNonFinite (outputs, numSamples, numChannels);
    if (!processingStateIsFinite (numChannels))
        resetProcessingState();
}

template <typename Sample>
void OstrelDsp::processBypassedBlock (int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    dryDelayUnchecked = true;
    const int numChannels = std::min (numOutputs, dryDelay->numChannels);
    for (int n = 0; n < numSamples; ++n)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = inputs[c][n];
            outputs[c][n] = static_cast<Sample> (dryDelay->window (c)[latency]);
            dryDelay->write (c, x);
        }
    }
}

void OstrelDsp::process (int numSamples, const float* const* inputs, float* const* outputs)
{
    processGuarded (numSamples, inputs, outputs);
}

void OstrelDsp::process (int numSamples, const double* const* inputs, double* const* outputs)
{
    processGuarded (numSamples, inputs, outputs);
}

void OstrelDsp::processBypassed (int numSamples, const float* const* inputs, float* const* outputs)
{
    processBypassedBlock (numSamples, inputs, outputs);
}

void OstrelDsp::processBypassed (int numSamples, const double* const* inputs, double* const* outputs)
{
    processBypassedBlock (numSamples, inputs, outputs);
}

// The id is ignored, so each id gives the same level.
double OstrelDsp::getMeterLevel (int) { return meterLevel.load (std::memory_order_relaxed); }
} // namespace Kesk
