#include "dsp/OstrelDsp.h"

#include <algorithm>
#include <iterator>

namespace Kesk
{
OstrelDsp::OstrelDsp (BaseProcessor* ownerProcessor) : BaseDsp (ownerProcessor)
{
    latencySamples = latency;
}

void OstrelDsp::prepare (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    numInputs = newNumInputs;
    numOutputs = newNumOutputs;
    for (auto& channel : delayLine)
        std::fill (std::begin (channel), std::end (channel), 0.0);
    delayPosition = 0;
    meterLevel.store (0.0, std::memory_order_relaxed);
}

void OstrelDsp::setParameter (int, float) {}

template <typename Sample>
void OstrelDsp::delayBlock (int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    const int numChannels = std::min ({ numInputs, numOutputs, maxChannels });
    for (int n = 0; n < numSamples; ++n)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = inputs[c][n];
            outputs[c][n] = static_cast<Sample> (delayLine[c][delayPosition]);
            delayLine[c][delayPosition] = x;
        }
        delayPosition = (delayPosition + 1) % latency;
    }
}

void OstrelDsp::process (int numSamples, const float* const* inputs, float* const* outputs) { delayBlock (numSamples, inputs, outputs); }
void OstrelDsp::process (int numSamples, const double* const* inputs, double* const* outputs) { delayBlock (numSamples, inputs, outputs); }
void OstrelDsp::processBypassed (int numSamples, const float* const* inputs, float* const* outputs) { delayBlock (numSamples, inputs, outputs); }
void OstrelDsp::processBypassed (int numSamples, const double* const* inputs, double* const* outputs) { delayBlock (numSamples, inputs, outputs); }

double OstrelDsp::getMeterLevel (int) { return meterLevel.load (std::memory_order_relaxed); }
} // namespace Kesk
