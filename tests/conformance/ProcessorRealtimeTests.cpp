// The system's own audio path, called directly on a prepared processor: processBlock in both widths,
// processBlockBypassed, the parameter hand-over and the signal processing. Every call runs under a
// counting heap; a single allocation fails the test.
#include "CountingAllocator.h"
#include "processor/OstrelProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Kesk;

namespace
{
struct Totals
{
    long long allocations = 0;
    long long parameterAllocations = 0;
    std::vector<std::size_t> sizes;
    int calls = 0;
};

class AudioPath
{
public:
    AudioPath()
    {
        for (auto* parameter : processor.getParameters())
            parameters.add (parameter);
    }

    void prepare (double sampleRate, int blockSize, int channels, bool doublePrecision)
    {
        processor.releaseResources();
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.setProcessingPrecision (doublePrecision ? juce::AudioProcessor::doublePrecision
                                                          : juce::AudioProcessor::singlePrecision);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        floats.setSize (channels, blockSize);
        doubles.setSize (channels, blockSize);
        maxBlock = blockSize;
    }

    // One block of numSamples (at most the prepared size); every parameter moves first when asked,
    // so the hand-over sends values. Only the processor's own calls are counted as the audio path.
    template <typename Sample>
    void block (int numSamples, bool bypassed, bool moveParameters, double inputValue, Totals& totals)
    {
        // inputValue 0 stands for a sine; any other value is repeated as it is
        auto& buffer = storage<Sample>();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int n = 0; n < numSamples; ++n)
                buffer.setSample (c, n,
                                  (Sample) (inputValue == 0.0 ? 0.5 * std::sin (0.05 * (phase + n)) : inputValue));
        phase += numSamples;
        if (moveParameters)
        {
            CountingAllocator::ScopedThreadCount count;
            for (int i = 0; i < parameters.size(); ++i)
                parameters[i]->setValueNotifyingHost (random.nextFloat());
            totals.parameterAllocations += count.allocations();
        }
        juce::AudioBuffer<Sample> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);
        {
            CountingAllocator::ScopedThreadCount count;
            if (bypassed)
                processor.processBlockBypassed (view, midi);
            else
                processor.processBlock (view, midi);
            meter += processor.dsp->getMeterLevel (0);
            totals.allocations += count.allocations();
            for (int i = 0; i < count.numRecorded() && totals.sizes.size() < totals.sizes.capacity(); ++i)
                totals.sizes.push_back (count.recordedSize (i));
        }
        ++totals.calls;
    }

    int maxBlock = 0;
    double meter = 0.0; // read as the editor's timer does; NaN after the NaN blocks
    juce::Array<juce::AudioProcessorParameter*> parameters;
    OstrelProcessor processor;

private:
    template <typename Sample>
    juce::AudioBuffer<Sample>& storage()
    {
        if constexpr (std::is_same_v<Sample, float>)
            return floats;
        else
            return doubles;
    }

    juce::AudioBuffer<float> floats;
    juce::AudioBuffer<double> doubles;
    juce::MidiBuffer midi;
    juce::Random random{42};
    int phase = 0;
};

// Runs the scenarios of one configuration: normal blocks, block sizes varying below the maximum,
// parameter moves on every block, the host's bypass on and off, non-finite and denormal input.
template <typename Sample>
void runScenarios (AudioPath& path, Totals& totals)
{
    const int maxBlock = path.maxBlock;
    const int sizes[] = {
        maxBlock, 1, juce::jmax (1, maxBlock / 2), juce::jmax (1, maxBlock - 1), juce::jmin (maxBlock, 2), maxBlock};
    for (int i = 0; i < 12; ++i)
        path.block<Sample> (sizes[i % 6], false, i % 2 == 0, 0.0, totals);
    for (int i = 0; i < 4; ++i)
        path.block<Sample> (sizes[i % 6], true, true, 0.0, totals);
    path.block<Sample> (maxBlock, false, false, 0.0, totals); // held-back changes arrive
    path.block<Sample> (maxBlock, false, true, std::numeric_limits<double>::quiet_NaN(), totals);
    path.block<Sample> (maxBlock, false, true, std::numeric_limits<double>::infinity(), totals);
    path.block<Sample> (maxBlock, false, false, 1.0e-310, totals);
}

class ProcessorRealtime : public testing::TestWithParam<double>
{
};

TEST_P (ProcessorRealtime, AudioPathAllocatesNothing)
{
    const double sampleRate = GetParam();
    AudioPath path;
    ASSERT_EQ (path.parameters.size(), 28);
    Totals totals;
    totals.sizes.reserve (16);
    for (const int blockSize : {1, 2, 31, 64, 512, 4096})
        for (const int channels : {2, 1})
            for (const bool doublePrecision : {false, true})
            {
                // Each prepare changes the configuration, so the next block re-sends every parameter.
                path.prepare (sampleRate, blockSize, channels, doublePrecision);
                if (doublePrecision)
                    runScenarios<double> (path, totals);
                else
                    runScenarios<float> (path, totals);
            }
    RecordProperty ("audio_path_calls", totals.calls);
    RecordProperty ("audio_path_allocations", (int) totals.allocations);
    RecordProperty ("parameter_change_allocations", (int) totals.parameterAllocations);
    std::cout << "[ measured ] " << totals.allocations << " allocations in " << totals.calls << " audio-path calls; "
              << totals.parameterAllocations << " while " << path.parameters.size()
              << " parameters moved before each block" << std::endl;
    std::string sizes;
    for (auto size : totals.sizes)
        sizes += std::to_string (size) + " ";
    EXPECT_EQ (totals.allocations, 0) << "sizes of the first: " << sizes;
    EXPECT_EQ (totals.parameterAllocations, 0);
}

INSTANTIATE_TEST_SUITE_P (Rates, ProcessorRealtime,
                          testing::Values (8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0,
                                           384000.0),
                          [] (const testing::TestParamInfo<double>& info)
                          { return std::to_string ((int) info.param) + "Hz"; });

// A non-finite input never reaches the meter: the editor's needle reads a level from 0 to 1 after every
// block, a block of non-finite samples counts as silence (the level falls), and the next signal shows.
TEST (NonFiniteInput, NeverReachesTheMeter)
{
    AudioPath path;
    path.prepare (48000.0, 256, 2, false);
    Totals totals;
    totals.sizes.reserve (16);
    path.block<float> (256, false, false, 0.0, totals);
    double level = path.processor.dsp->getMeterLevel (0);
    EXPECT_GT (level, 0.0);
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()})
    {
        for (int i = 0; i < 20; ++i)
        {
            path.block<float> (256, false, false, value, totals);
            const double next = path.processor.dsp->getMeterLevel (0);
            ASSERT_TRUE (next >= 0.0 && next <= 1.0) << value << ": " << next;
            // Past the latency, the last of the signal has gone by.
            if (i > 0)
                ASSERT_LT (next, level) << value;
            level = next;
        }
    }
    path.block<float> (256, false, false, 0.0, totals);
    EXPECT_GT (path.processor.dsp->getMeterLevel (0), level);
    EXPECT_LE (path.processor.dsp->getMeterLevel (0), 1.0);
}

// The counting heap itself: a test that cannot fail proves nothing.
TEST (CountingHeap, SeesEveryKindOfAllocationOnItsThread)
{
    static void* volatile escape = nullptr; // keeps the compiler from eliding the pairs
    CountingAllocator::ScopedThreadCount count;
    auto* object = new int (3);
    escape = object;
    void* block = std::malloc (24);
    escape = block;
    std::vector<double> vector (5);
    escape = vector.data();
    juce::String text ("counted because it is longer than any small-string buffer");
    EXPECT_EQ (count.allocations(), 4);
    EXPECT_EQ (count.recordedSize (0), sizeof (int));
    EXPECT_EQ (count.recordedSize (1), 24u);
    delete object;
    std::free (block);
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
