#pragma once

#include "dsp/BaseDsp.h"

#include <atomic>

namespace Kesk
{
// First stage of the equaliser: the processed path is the input delayed by the latency.
class OstrelDsp : public BaseDsp
{
public:
    explicit OstrelDsp (BaseProcessor* ownerProcessor);

    void prepare (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void setParameter (int index, float value) override;
    void process (int numSamples, const float* const* inputs, float* const* outputs) override;
    void process (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassed (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassed (int numSamples, const double* const* inputs, double* const* outputs) override;
    double getMeterLevel (int id) override;

    static constexpr int maxChannels = 8;
    static constexpr int latency = 32;

private:
    template <typename Sample>
    void delayBlock (int numSamples, const Sample* const* inputs, Sample* const* outputs);

    double delayLine[maxChannels][latency] {};
    int delayPosition = 0;
    std::atomic<double> meterLevel { 0.0 };
};
} // namespace Kesk
