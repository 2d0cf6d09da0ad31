// The processor's threads as a host drives them: the audio thread processes while other threads move
// parameters, change programs, save and restore the state and read the meter. Built once more under
// ThreadSanitizer by the test command, which then fails on any reported race.
#include "processor/OstrelProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Kesk;

namespace juce
{
// The framework's own step of its message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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

// The host switches programs on its own thread while the audio thread processes and this thread, the
// message thread, runs its loop and so announces the changed values to the host. Afterwards every
// parameter's raw value, which the audio thread reads, is its value: a late announcement never wrote
// an older one back.
TEST (ThreadStress, ProgramsSwitchWhileAudioRunsAndTheMessageThreadAnnounces)
{
    OstrelProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            while (!done)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
    while (blocks == 0)
        std::this_thread::yield();
    std::atomic<bool> switched{false};
    std::thread host (
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                processor.setCurrentProgram ((i * 7) % OstrelProcessor::numFactoryPrograms);
                std::this_thread::sleep_for (std::chrono::microseconds (500 + (i % 5) * 400));
            }
            switched = true;
        });
    const auto runMessageLoop = []
    {
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };
    while (!switched)
        runMessageLoop();
    host.join();
    const auto settled = juce::Time::getMillisecondCounter() + 10 * HostNotifier::intervalMilliseconds;
    while (juce::Time::getMillisecondCounter() < settled)
        runMessageLoop();
    done = true;
    audio.join();

    for (int k = 0; k < processor.numParameters; ++k)
    {
        auto* parameter = processor.valueTreeState.getParameter (processor.parameterIds[k]);
        EXPECT_EQ (processor.rawParameterValues[k]->load(), parameter->convertFrom0to1 (parameter->getValue()))
            << processor.parameterIds[k];
    }
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
