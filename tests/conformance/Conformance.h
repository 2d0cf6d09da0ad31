#pragma once

#include "TestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

// What the conformance scenarios share: one host per test binary, configurations, test signals and the
// plug-in's own state inside the hosting code's wrapper.
namespace Kesk::Conformance
{
constexpr int latency = 32;

// Parameter IDs by the processor's ParameterIndex.
extern const std::array<const char*, 28> parameterIds;
// Number of items of each choice parameter by ParameterIndex, 0 for a float parameter.
extern const std::array<int, 28> choiceItems;

struct Config
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    bool doublePrecision = false;
};

TestHost::Host& host();

// Creates an instance on the message thread; fails the test (fatally) when it cannot.
std::unique_ptr<juce::AudioPluginInstance> create();

// Deactivates when needed, applies the layout and precision while inactive, then prepares.
void prepare (juce::AudioPluginInstance& instance, const Config& config);

// Deletes an instance as a host does and lets the message thread settle.
void destroy (std::unique_ptr<juce::AudioPluginInstance>& instance);

// Whether the plug-in exposes its parameters (the processor exposes all 28 or none).
bool hasParameters (juce::AudioPluginInstance& instance);

// A deterministic mix of two sines and a little noise, peak about 0.5, per channel slightly different.
void fillSignal (juce::AudioBuffer<double>& buffer, double sampleRate, std::uint32_t seed = 1);

template <typename Sample, typename Source>
juce::AudioBuffer<Sample> convert (const juce::AudioBuffer<Source>& source)
{
    juce::AudioBuffer<Sample> result (source.getNumChannels(), source.getNumSamples());
    for (int c = 0; c < source.getNumChannels(); ++c)
        for (int n = 0; n < source.getNumSamples(); ++n)
            result.setSample (c, n, static_cast<Sample> (source.getSample (c, n)));
    return result;
}

// Index of the first sample that is not finite (channel-major), or -1.
template <typename Sample>
int firstNonFinite (const juce::AudioBuffer<Sample>& buffer, int* channel = nullptr)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (!std::isfinite ((double) buffer.getSample (c, n)))
            {
                if (channel != nullptr)
                    *channel = c;
                return n;
            }
    return -1;
}

// Largest difference between output and input delayed by the latency, from sample `from` on.
template <typename Sample>
double delayedIdentityError (const juce::AudioBuffer<Sample>& output, const juce::AudioBuffer<double>& input,
                             int from = latency)
{
    double worst = 0.0;
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int n = juce::jmax (from, latency); n < output.getNumSamples(); ++n)
            worst = juce::jmax (worst, std::abs ((double) output.getSample (c, n) - input.getSample (c, n - latency)));
    return worst;
}

// The plug-in's own state (what its processor writes, then the framework's private chunk), taken out
// of and put into the hosting code's wrapper; must run on the message thread.
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance);
void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

// Normalised values of the 28 parameters by ParameterIndex.
std::array<float, 28> parameterValues (juce::AudioPluginInstance& instance);
void setParameterValues (juce::AudioPluginInstance& instance, const std::array<float, 28>& values);

// A random normalised value per parameter; choice parameters get exact item positions.
std::array<float, 28> randomValues (juce::Random& random);

// "x86_64" or "i386": the architecture of this test binary and the bundle it loads.
juce::String architecture();
} // namespace Kesk::Conformance
