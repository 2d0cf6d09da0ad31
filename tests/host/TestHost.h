#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace Kesk::TestHost
{
// Path of the built Ostrel.vst3 bundle of this architecture.
juce::String bundlePath();

// The plug-in's binary in the bundle for this process: Contents/x86_64-linux/Ostrel.so and so on,
// Contents/x86_64-win/Ostrel.vst3 or Contents/x86-win/Ostrel.vst3 on Windows.
juce::File moduleFile();

// What the framework's hosting is given: the bundle on Linux; on Windows its 7.0.5 loads the DLL
// itself by its path.
juce::String pluginPath();

// Runs the message loop for a while, as a host's message thread keeps dispatching.
void dispatch (int milliseconds);

// Whether two pictures have the same size and the same pixels.
bool identical (const juce::Image& a, const juce::Image& b);

// Takes pictures of a window with `take` until two in a row agree (the plug-in paints while the host
// dispatches), at most 20; returns the last one taken.
juce::Image grabUntilSteady (const std::function<juce::Image()>& take);

// The VST3 format of the framework's hosting, with the plug-in's description read from the bundle.
class Host
{
public:
    Host();

    const juce::PluginDescription& description() const { return pluginDescription; }
    bool found() const { return pluginFound; }

    // Creates an instance on the message thread; null (with the reason in error) on failure.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

    juce::AudioPluginFormatManager formatManager;

private:
    juce::PluginDescription pluginDescription;
    bool pluginFound = false;
};

// Sets a hosted parameter by its ID as a host does (normalised value); false when no such ID exists.
bool setParameter (juce::AudioPluginInstance& instance, const juce::String& id, float normalisedValue);
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id);

// Processes a buffer in blocks of blockSize samples, as the audio thread would.
template <typename Sample>
void render (juce::AudioPluginInstance& instance, juce::AudioBuffer<Sample>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<Sample> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        instance.processBlock (block, midi);
    }
}
} // namespace Kesk::TestHost
