#include "processor/BaseProcessor.h"

#include "processor/NumberText.h"
#include "processor/StateTextChecks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Kesk
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" in little-endian byte order
constexpr float sendThreshold = 0.0001f;

// Rates closer than the double epsilon relative to the larger one count as the same rate.
bool sameRate (double a, double b)
{
    // Two equal infinities would give a NaN difference below, so non-finite rates are compared
    // directly.
    if (!std::isfinite (a) || !std::isfinite (b))
        return a == b;
    const double difference = std::abs (a - b);
    // The DBL_MIN test covers two zeros or tiny values. 44100 and 48000 differ by 3900, far above
    // the tolerance of about 1e-11, so they count as different.
    return difference <= DBL_MIN || difference <= DBL_EPSILON * std::max (std::abs (a), std::abs (b));
}
} // namespace

BaseProcessor::BaseProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , valueTreeState (*this, nullptr)
{
}

BaseProcessor::~BaseProcessor() = default;

const juce::String BaseProcessor::getName() const { return JucePlugin_Name; }

void BaseProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    // Zero means never prepared. That first time only the program-change guard is armed; later
    // calls compare the new configuration with the stored one, so the members may be overwritten
    // only after this comparison.
    const double previousRate = lastSampleRate.load();
    if (previousRate == 0.0)
        ignoreNextProgramChange = true;
    else if (!sameRate (sampleRate, previousRate) || maximumExpectedSamplesPerBlock != lastBlockSize.load() ||
             numInputs != lastNumInputs.load() || numOutputs != lastNumOutputs.load())
        forceParameterSync = true;

    lastSampleRate = sampleRate;
    lastBlockSize = maximumExpectedSamplesPerBlock;
    lastNumInputs = numInputs;
    lastNumOutputs = numOutputs;

    dsp->prepare (sampleRate, maximumExpectedSamplesPerBlock, numInputs, numOutputs);
    // Read after prepare, so that the host is told whatever latency prepare has set.
    setLatencySamples (dsp->latencySamples);
}

// The signal processing keeps its buffers until the next prepare.
void BaseProcessor::releaseResources() {}

// Shared body for both sample types. Once a block arrives, program changes count again, and
// parameters are synced before the audio so that this block already uses them.
template <typename Sample>
void BaseProcessor::processAny (juce::AudioBuffer<Sample>& buffer)
{
    // Decaying filter states would otherwise crawl through denormals after a loud passage.
    juce::ScopedNoDenormals noDenormals;
    ignoreNextProgramChange = false;
    syncParameters();
    auto* const* channels = buffer.getArrayOfWritePointers();
    // The same channel pointers serve as input and output, so the processing must work in place.
    dsp->process (buffer.getNumSamples(), channels, channels);
}

void BaseProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { processAny (buffer); }
void BaseProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) { processAny (buffer); }

// Parameter changes made meanwhile wait for the next processed block.
template <typename Sample>
void BaseProcessor::processBypassedAny (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi)
{
    if (getLatencySamples() != 0)
    {
        auto* const* channels = buffer.getArrayOfWritePointers();
        dsp->processBypassed (buffer.getNumSamples(), channels, channels);
    }
    else
    {
        // Not prepared yet: no delay line to keep aligned, so the framework's own bypass does.
        juce::AudioProcessor::processBlockBypassed (buffer, midi);
    }
}

void BaseProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBypassedAny (buffer, midi);
}

void BaseProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processBypassedAny (buffer, midi);
}

void BaseProcessor::syncParameters()
{
    const bool force = forceParameterSync.load();
    for (int i = 0; i < numParameters; ++i)
    {
        const float value = rawParameterValues[i]->load();
        // A value that is not a finite number (a host may set a NaN) never reaches the signal processing.
        if ((std::abs (lastParameterValues[i] - value) >= sendThreshold || force) && std::isfinite (value))
        {
            lastParameterValues[i] = value;
            dsp->setParameter (i, value);
            parameterUpdated (i, value);
        }
    }
    forceParameterSync = false;

    for (int i = 0; i < numReadbackParameters; ++i)
        if (auto* parameter = valueTreeState.getParameter (readbackParameterIds[i]))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (static_cast<float> (dsp->getOutputParameterValue (i)));
            parameter->endChangeGesture();
        }
}

juce::AudioProcessorEditor* BaseProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }

// Accepts mono to mono and stereo to stereo. Mono to stereo fails the equality test, and a
// disabled main bus on either side is refused.
bool BaseProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in != juce::AudioChannelSet::disabled() && out != juce::AudioChannelSet::disabled() && in.size() <= 2 &&
           out.size() <= 2 && in == out;
}

// The value is normalised, 0 to 1, also for choice parameters. An ID unknown to the tree is
// skipped.
void BaseProcessor::setParameterValue (int index, float value)
{
    if (auto* parameter = valueTreeState.getParameter (parameterIds[index]))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
}

//==============================================================================
void BaseProcessor::registerParameter (int index, const juce::String& id, float defaultRawValue)
{
    rawParameterValues[index] = valueTreeState.getRawParameterValue (id);
    hostNotifier.setParameter (index, valueTreeState.getParameter (id));
    lastParameterValues[index] = defaultRawValue;
    parameterIds[index] = id;
    ++numParameters;
}

void BaseProcessor::addFloatParameter (int index, juce::String id, float defaultValue, ValueToText valueToText,
                                       TextToValue textToValue)
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel ({})
                                .withCategory (juce::AudioProcessorParameter::genericParameter)
                                .withAutomatable (true)
                                .withMeta (false)
                                .withInverted (false)
                                .withStringFromValueFunction (std::move (valueToText))
                                .withValueFromStringFunction (std::move (textToValue));
    // A linear 0 to 1 range without steps makes the raw value equal the normalised one; the text
    // functions do the conversion to display units.
    valueTreeState.createAndAddParameter (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID (id, 1), id, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f, false), defaultValue,
        attributes));
    registerParameter (index, id, defaultValue);
}

void BaseProcessor::addChoiceParameter (int index, juce::String id, juce::StringArray choices, int defaultIndex)
{
    valueTreeState.createAndAddParameter (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID (id, 1), id, choices, defaultIndex, juce::AudioParameterChoiceAttributes()));
    // A choice's raw value is its item number, so default item 1 is recorded as 1.0.
    registerParameter (index, id, static_cast<float> (defaultIndex));
}

//==============================================================================
void BaseProcessor::setFactoryPreset (int index, juce::String name, const float* values)
{
    // Counts calls, not distinct indices: store each program once, numbered from 0 without gaps.
    ++numPrograms;
    auto& preset = factoryPresets[index];
    preset.index = index;
    preset.name = std::move (name);
    preset.numValues = numParameterIndices;
    // The values are copied, so the caller may pass a local array.
    std::copy (values, values + numParameterIndices, preset.values);
}

// With 11 programs, 15 becomes 10 and -3 becomes 0.
int BaseProcessor::clampProgram (int index) const
{
    if (index >= numPrograms)
        return numPrograms - 1;
    return index < 1 ? 0 : index;
}

void BaseProcessor::setCurrentProgram (int index)
{
    // Test and clear in one step: the audio thread clears the flag too.
    if (ignoreNextProgramChange.exchange (false))
        return;

    currentProgram = clampProgram (index);
    const auto& preset = factoryPresets[currentProgram];
    for (int k = 0; k < preset.numValues; ++k)
        if (auto* parameter = valueTreeState.getParameter (parameterIds[k]))
        {
            const float before = parameter->getValue();
            parameter->setValueNotifyingHost (preset.values[k]);
            // Off the framework's message thread the host's controls never hear of this (see
            // HostNotifier): the changed value is announced again from there.
            if (parameter->getValue() != before)
                hostNotifier.markChanged (k);
        }
    ignoreNextProgramChange = false;
}

const juce::String BaseProcessor::getProgramName (int index) { return factoryPresets[clampProgram (index)].name; }

//==============================================================================
void BaseProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The framework's XML writer would format the values in the host's locale ("0,25").
    auto state = valueTreeState.copyState();
    writeNumbersAsText (state);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// Each test that fails leaves everything as it was: hosts hand back foreign and damaged blobs. Text
// outside the XML subset that blobs are written in counts as text that is not XML.
void BaseProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return;
    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return;

    // A length beyond the data is cut to the data; a zero byte ends the text.
    const char* text = bytes + 8;
    const char* end = std::find (text, text + std::min (length, sizeInBytes - 8), '\0');
    if (!isStateXml (text, end))
        return;
    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (end - text)));
    if (xml == nullptr)
        return;
    if (!xml->getTagName().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        return;
    auto newState = juce::ValueTree::fromXml (*xml);
    dropUnreadableValues (newState);
    keepUnnamedParameters (newState);
    valueTreeState.replaceState (newState);
}

// The framework would reset a parameter that the restored tree does not name to its default when it
// appends the parameter's child. Appending the child here, with the current value, keeps the value and
// saves it with the next blob. Children go in ID order, as the framework's parameter table has them.
void BaseProcessor::keepUnnamedParameters (juce::ValueTree& newState) const
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value"), childType ("PARAM");
    juce::StringArray unnamed;
    for (int i = 0; i < numParameters; ++i)
        if (!newState.getChildWithProperty (idProperty, parameterIds[i]).isValid())
            unnamed.add (parameterIds[i]);
    // Sorts with regard to case.
    unnamed.sort (false);
    for (const auto& id : unnamed)
    {
        juce::ValueTree child (childType);
        child.setProperty (idProperty, id, nullptr);
        // The raw value is stored, as the framework does in its own children: a choice is saved as
        // its item number, not as a fraction.
        child.setProperty (valueProperty, valueTreeState.getRawParameterValue (id)->load(), nullptr);
        newState.appendChild (child, nullptr);
    }
}
} // namespace Kesk
