#pragma once

#include "BaseDsp.h"
#include "DelayBuffer.h"
#include "FilterDesign.h"
#include "ResamplingFilters.h"

#include <atomic>
#include <cstdint>

namespace Kesk
{
// Slots of the smoothed values. A band's five coefficient slots follow the member order of BiquadCoefficients.
enum SmoothedIndex : int
{
    power = 0,
    inputGain = 1,
    outputGain = 2,
    bandActive = 3,
    bandSaturation = 8,
    eqCoefficients = 13,
    splitCoefficients = 38,
    channelWeight = 63,
    numSmoothedValues = 65
};

// One band's raw parameter values.
struct BandSettings
{
    double frequency = 0.5;
    double gain = 0.5;
    double saturation = 0.0;
    bool enabled = true;
};

// Transposed direct form II states of one band on one channel.
struct BandState
{
    double eqState1 = 0.0;
    double eqState2 = 0.0;
    double splitState1 = 0.0;
    double splitState2 = 0.0;
};

// Five-band equaliser with a parallel saturator per band, run at F times the host rate, with mid/side
// weighting by Mode, band listen, a Power crossfade against a dry path of equal latency, and a meter.
class OstrelDsp : public BaseDsp
{
public:
    explicit OstrelDsp (BaseProcessor* ownerProcessor);
    ~OstrelDsp() override;

    void prepare (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void setParameter (int index, float value) override;
    void process (int numSamples, const float* const* inputs, float* const* outputs) override;
    void process (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassed (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassed (int numSamples, const double* const* inputs, double* const* outputs) override;
    double getMeterLevel (int id) override;

    // Recomputes the targets of all five bands from the band settings, Mix and Listen Band.
    void updateCoefficients();

    // One internal-rate sample of one channel through the five bands.
    double processSample (double x, int channel);
    double saturate (double x, double amount, int channel, int band);

    static constexpr int maxChannels = 8;
    static constexpr int latency = 32;
    static constexpr int numListenGains = 3 * numBands;

    // The record is open so that tests can read the state the processing works from.
    DelayBuffer* upsamplerHistory = nullptr;
    DelayBuffer* decimatorHistory = nullptr;
    DelayBuffer* dryDelay = nullptr;
    std::uint64_t numSmoothed = 0;
    double smoothingCoefficient = 0.0;
    double smoothedCurrent[numSmoothedValues]{};
    double smoothedTarget[numSmoothedValues]{};
    int listenBand = 0;
    double mix = 1.0;
    BandSettings bands[numBands];
    int oversampling = 1;
    double upsamplerTaps[maxOversampling][upsamplerLength]{};
    double decimatorTaps[maxDecimatorLength]{};
    BandState bandStates[numBands][maxChannels]{};
    double dcBlockerStates[numBands][maxChannels]{};
    BiquadCoefficients dcBlocker;
    int vuMode = 1;
    double meterScale = 0.71;
    double meterGain = 5.011872336272722; // +14 dB
    // Written by the audio thread, read by the editor's timer.
    std::atomic<double> meterLevel{0.0};
    double meterCoefficient = 0.0;
    double midSideMatrix[2][2]{};
    double listenGains[numListenGains]{};
    double listenReference = -20.6;
    double listenLevels[numListenGains]{};
    // The rate given to the previous prepare, compared the way the processor compares it.
    double lastPreparedSampleRate = 0.0;
    // The resampling taps rearranged in the order the history windows are read.
    double upsamplerRows[upsamplerLength][maxOversampling]{};
    double decimatorRow[maxDecimatorLength]{};
    // Where the processor has AVX2 and FMA, blocks run through the kernel compiled for them.
    bool useAvx2Kernel = false;
    // Set by the bypass, which passes non-finite values into the dry delay; the next block mends them.
    bool dryDelayUnchecked = false;

private:
    void resetParameterState();
    // Clears the resampling histories, filter states and meter as a prepare does.
    void resetProcessingState();
    bool recursiveStateIsFinite (int numChannels) const;
    bool processingStateIsFinite (int numChannels) const;
    void prepareKernelTables();
    template <typename Sample>
    void processGuarded (int numSamples, const Sample* const* inputs, Sample* const* outputs);
    template <typename Sample>
    void processBypassedBlock (int numSamples, const Sample* const* inputs, Sample* const* outputs);
};
} // namespace Kesk
