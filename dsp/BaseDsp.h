#pragma once

namespace Kesk
{
class BaseProcessor;

// The signal-processing interface the processor drives and the editor's timer reads.
// Processing is in place: the processor passes the same channel list as inputs and outputs.
class BaseDsp
{
public:
    explicit BaseDsp (BaseProcessor* ownerProcessor)
        : owner (ownerProcessor)
    {
    }
    virtual ~BaseDsp() = default;

    BaseDsp (const BaseDsp&) = delete;
    BaseDsp& operator= (const BaseDsp&) = delete;

    virtual void prepare (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) = 0;
    virtual void reset() {}
    virtual void setParameter (int index, float value) = 0;
    virtual void process (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    virtual void process (int numSamples, const double* const* inputs, double* const* outputs) = 0;
    virtual void processBypassed (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    virtual void processBypassed (int numSamples, const double* const* inputs, double* const* outputs) = 0;
    virtual double getMeterLevel (int id) = 0;
    virtual double getOutputParameterValue (int /*index*/) { return 0.0; }

    int latencySamples = 0;
    int blockSize = 0;
    double sampleRate = 0.0;
    int numInputs = 0;
    int numOutputs = 0;
    BaseProcessor* owner = nullptr;
};
} // namespace Kesk
