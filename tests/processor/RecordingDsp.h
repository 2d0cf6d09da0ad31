/*
 * Replaces a processor's signal processing with a double that logs prepare, parameter and block
 * calls, so a test can check what was sent and in which order. RecordingProcessor builds the real
 * processor, puts the double in its place and drives it with host-like calls; the test then reads
 * the log through recorder. Call prepareAs before processing, because the bypassed path takes its
 * channel count from the last prepare. Nothing here clears the log, so a test that wants just the
 * latest calls clears it first.
 */
#pragma once

#include "processor/OstrelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Kesk::Testing
{
// Logs every call the processor makes; process passes audio through unchanged, the bypassed path
// writes zeros so a test can tell the two apart.
class RecordingDsp : public BaseDsp
{
public:
    enum class Call
    {
        prepare,
        setParameter,
        process,
        processBypassed
    };

    // Fields that do not apply to a call keep their defaults: index is -1 except for setParameter,
    // and numSamples is 0 except for the block calls. isDouble tells which sample-type overload
    // ran.
    struct Entry
    {
        Call call;
        int index = -1;
        float value = 0.0f;
        int numSamples = 0;
        bool isDouble = false;
    };

    explicit RecordingDsp (BaseProcessor* ownerProcessor)
        : BaseDsp (ownerProcessor)
    {
        latencySamples = 32;
    }
    // The counter is static and is not reset here, so a test should compare it before and after
    // rather than expect an absolute number.
    ~RecordingDsp() override { ++deletions; }

    void prepare (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override
    {
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
        numInputs = newNumInputs;
        numOutputs = newNumOutputs;
        // The entry carries no arguments; a test reads them from the fields set above, which hold
        // the latest prepare only.
        log.push_back ({Call::prepare});
    }
    void setParameter (int index, float value) override { log.push_back ({Call::setParameter, index, value}); }
    // Leaves the output untouched, so audio passes through where input and output share the same
    // buffers.
    void process (int n, const float* const*, float* const*) override
    {
        log.push_back ({Call::process, -1, 0, n, false});
    }
    void process (int n, const double* const*, double* const*) override
    {
        log.push_back ({Call::process, -1, 0, n, true});
    }
    void processBypassed (int n, const float* const*, float* const* out) override
    {
        zero (n, out);
        log.push_back ({Call::processBypassed, -1, 0, n, false});
    }
    void processBypassed (int n, const double* const*, double* const* out) override
    {
        zero (n, out);
        log.push_back ({Call::processBypassed, -1, 0, n, true});
    }
    // Adds no entry, so reading the meter does not disturb the logged order.
    double getMeterLevel (int) override { return 0.0; }

    // The parameter calls logged since the last clear, as (index, value).
    std::vector<std::pair<int, float>> sentParameters() const
    {
        std::vector<std::pair<int, float>> sent;
        for (const auto& entry : log)
            if (entry.call == Call::setParameter)
                sent.emplace_back (entry.index, entry.value);
        return sent;
    }

    std::vector<Entry> log;
    static inline int deletions = 0;

private:
    // Clears numOutputs channels, so out must hold at least that many, each with n samples.
    template <typename Sample>
    void zero (int n, Sample* const* out)
    {
        for (int c = 0; c < numOutputs; ++c)
            for (int i = 0; i < n; ++i)
                out[c][i] = Sample (0);
    }
};

// The product processor with its signal processing replaced by the recording double.
class RecordingProcessor : public OstrelProcessor
{
public:
    RecordingProcessor()
    {
        // The base constructor has already made a dsp, which must go before the pointer is
        // overwritten. recorder is a typed second pointer to the same object, and this class does
        // not delete it.
        delete dsp;
        dsp = recorder = new RecordingDsp (this);
    }

    // Prepares as a host does: the bus layout first, then prepare.
    void prepareAs (double rate, int block, int channels)
    {
        // One channel gives mono; any other count gives stereo.
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        setBusesLayout (layout);
        setRateAndBufferSizeDetails (rate, block);
        prepareToPlay (rate, block);
    }

    template <typename Sample = float>
    void processOne (int numSamples = 64)
    {
        juce::AudioBuffer<Sample> buffer (getTotalNumOutputChannels(), numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        processBlock (buffer, midi);
    }

    template <typename Sample = float>
    void processOneBypassed (int numSamples = 64)
    {
        juce::AudioBuffer<Sample> buffer (getTotalNumOutputChannels(), numSamples);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, Sample (1));
        juce::MidiBuffer midi;
        processBlockBypassed (buffer, midi);
    }

    // Sets a parameter by ParameterIndex as the host does (normalised value).
    void setNormalised (int index, float value)
    {
        valueTreeState.getParameter (parameterIds[index])->setValueNotifyingHost (value);
    }
    // The value in the parameter's own range, not the 0 to 1 value that setNormalised takes.
    float raw (int index) const { return rawParameterValues[index]->load(); }

    RecordingDsp* recorder = nullptr;
};
} // namespace Kesk::Testing
