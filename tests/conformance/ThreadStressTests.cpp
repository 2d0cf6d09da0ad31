// The processor's threads as a host drives them: the audio thread processes while other threads move
// parameters, change programs, save and restore the state and read the meter. Built once more under
// ThreadSanitizer by the test command, which then fails on any reported race.
#include "processor/OstrelProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Kesk;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int numBlocks = 1500;

TEST (ThreadStress, AudioRunsWhileParametersStateAndMeterAreUsedElsewhere)
{
    OstrelProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    const auto parameters = processor.getParameters();

    juce::MemoryBlock initialState;
    processor.getStateInformation (initialState);

    std::atomic<bool> done{false};
    std::atomic<int> nonFinite{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int b = 0; b < numBlocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int n = 0; n < blockSize; ++n)
                        buffer.setSample (c, n, 0.5f * std::sin (0.01f * (float) (b * blockSize + n)));
                if (b % 50 == 49)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
                if (buffer.getMagnitude (0, blockSize) != buffer.getMagnitude (0, blockSize))
                    ++nonFinite;
            }
            done = true;
        });
    std::thread automation (
        [&]
        {
            juce::Random random (1);
            while (!done)
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost (random.nextFloat());
        });
    std::thread meter (
        [&]
        {
            double sum = 0.0;
            while (!done)
                sum += processor.dsp->getMeterLevel (0);
            EXPECT_TRUE (std::isfinite (sum));
        });
    // This thread saves and restores, as a host's non-audio thread does.
    juce::MemoryBlock saved;
    while (!done)
    {
        processor.getStateInformation (saved);
        processor.setStateInformation (initialState.getData(), (int) initialState.getSize());
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    }
    audio.join();
    automation.join();
    meter.join();
    EXPECT_EQ (nonFinite.load(), 0);

    // Afterwards the state still makes the round trip.
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock again;
    processor.getStateInformation (again);
    EXPECT_EQ (saved, again);
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
