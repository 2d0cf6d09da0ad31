#pragma once

#include "dsp/BaseDsp.h"
#include "dsp/ParameterIndex.h"
#include "processor/FactoryPreset.h"
#include "processor/HostNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace Kesk
{
// The maker's generic processor: buses, parameter registry, factory programs, state and the
// hand-over of parameter changes and audio blocks to the signal-processing object.
class BaseProcessor : public juce::AudioProcessor
{
public:
    BaseProcessor();
    ~BaseProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return numPrograms; }
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    virtual void createParameters() = 0;
    virtual void parameterUpdated (int /*index*/, float /*value*/) {}
    virtual void createFactoryPresets() {}
    // One complete host gesture on the parameter parameterIds[index].
    virtual void setParameterValue (int index, float value);

    // Sends every raw value that moved by at least 0.0001 since it was last sent (all of them after a
    // change of configuration) to the signal processing. Audio thread, start of every block.
    void syncParameters();

    // Stores program `index` (0 to 31): its name and the first numParameterIndices values of `values`.
    void setFactoryPreset (int index, juce::String name, const float* values);

    // Shared with the audio thread: the message thread sets them, the audio thread clears them.
    std::atomic<bool> ignoreNextProgramChange{true};
    std::atomic<bool> forceParameterSync{false};
    juce::String readbackParameterIds[maxParameters];
    int numReadbackParameters = 0;
    std::atomic<float>* rawParameterValues[maxParameters]{};
    float lastParameterValues[maxParameters]{};
    int numParameters = 0;
    FactoryPreset factoryPresets[maxFactoryPresets];
    int numPrograms = 0;
    int currentProgram = 0;
    BaseDsp* dsp = nullptr;
    juce::AudioProcessorValueTreeState valueTreeState;
    juce::String parameterIds[maxParameters];
    std::atomic<double> lastSampleRate{0.0};
    std::atomic<int> lastBlockSize{0};
    std::atomic<int> lastNumInputs{0};
    std::atomic<int> lastNumOutputs{0};
    // Tells the host, from the message thread, about the values a program changed. Last, so that
    // its timer stops first.
    HostNotifier hostNotifier;

protected:
    using ValueToText = std::function<juce::String (float, int)>;
    using TextToValue = std::function<float (const juce::String&)>;

    void addFloatParameter (int index, juce::String id, float defaultValue, ValueToText valueToText,
                            TextToValue textToValue);
    void addChoiceParameter (int index, juce::String id, juce::StringArray choices, int defaultIndex);

private:
    void registerParameter (int index, const juce::String& id, float defaultRawValue);
    int clampProgram (int index) const;
    void keepUnnamedParameters (juce::ValueTree& newState) const;
    template <typename Sample>
    void processAny (juce::AudioBuffer<Sample>& buffer);
    template <typename Sample>
    void processBypassedAny (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseProcessor)
};
} // namespace Kesk
