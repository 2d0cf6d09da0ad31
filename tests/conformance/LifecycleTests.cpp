/*
 * Exercises instances over their whole life: prepared again with other settings, run side by side,
 * and created and deleted many times. The first two tests leave the parameters at their defaults,
 * where the output should equal the input delayed by the latency, so the input itself serves as
 * the reference. The last one reads the process-wide heap tallies before and after, which requires
 * the counting allocator to be linked into the binary.
 */
#include "Conformance.h"
#include "CountingAllocator.h"

#include <limits>
#include <utility>

using namespace Kesk;
using namespace Kesk::Conformance;

namespace
{
// Renders a signal through an instance in its prepared precision and returns the output as doubles.
juce::AudioBuffer<double> renderSignal (juce::AudioPluginInstance& instance, const Config& config,
                                        const juce::AudioBuffer<double>& input)
{
    // The config must be the one the instance was last prepared with, as it selects the sample
    // type passed to the plug-in.
    if (config.doublePrecision)
    {
        auto buffer = input;
        TestHost::render (instance, buffer, config.blockSize);
        return buffer;
    }
    auto buffer = convert<float> (input);
    TestHost::render (instance, buffer, config.blockSize);
    return convert<double> (buffer);
}

TEST (Lifecycle, PreparesAgainWithAnotherRateBlockSizeAndLayout)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    // Shows that the latency checked later really arrives through prepare and was not there from
    // the start.
    EXPECT_EQ (instance->getLatencySamples(), 0) << "latency before the first prepare";

    // Rate, block size and channel count change at every step, with block sizes going both down
    // and up. Precision changes at the first and last step.
    const Config configs[] = {
        {48000.0, 512, 2, false}, {96000.0, 128, 1, true}, {44100.0, 1024, 2, true}, {192000.0, 64, 1, false}};
    for (const auto& config : configs)
    {
        SCOPED_TRACE (testing::Message() << config.sampleRate << " Hz, block " << config.blockSize << ", "
                                         << config.channels << " channels, " << (config.doublePrecision ? 64 : 32)
                                         << "-bit");
        prepare (*instance, config);
        EXPECT_EQ (instance->getLatencySamples(), latency);
        EXPECT_EQ (instance->getTotalNumInputChannels(), config.channels);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), config.channels);

        // The extra 77 samples keep the length from being a multiple of the block size: with
        // blocks of 512 it is 2125, which leaves 77 over.
        juce::AudioBuffer<double> input (config.channels, 4 * config.blockSize + 77);
        fillSignal (input, config.sampleRate);
        const auto output = renderSignal (*instance, config, input);
        // Needed beside the error check below, because a NaN loses the comparison inside jmax and
        // would leave the largest error unchanged.
        EXPECT_EQ (firstNonFinite (output), -1);
        // At the default settings the plug-in passes the signal, delayed by exactly its latency.
        EXPECT_LT (delayedIdentityError (output, input), 0.02);
        // prepare releases once more at the start of the next round, so releasing an already
        // inactive instance is exercised too.
        instance->releaseResources();
    }
    destroy (instance);
}

TEST (Lifecycle, SixteenInstancesProcessInTurnWithoutSharingState)
{
    constexpr int numInstances = 17;
    const Config config{48000.0, 256, 2, false};
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<juce::AudioBuffer<double>> inputs, outputs;
    for (int i = 0; i < numInstances; ++i)
    {
        instances.push_back (create());
        ASSERT_NE (instances.back(), nullptr) << "instance " << i;
        prepare (*instances.back(), config);
        // Exactly 16 blocks, so the loop below always reads and writes full ones.
        inputs.emplace_back (2, 16 * config.blockSize);
        // Each instance hears its own level and noise, so any shared state shows in another's output.
        fillSignal (inputs.back(), config.sampleRate, (std::uint32_t) (i + 1));
        // Gains run from 0.2 for the first instance to 1.0 for the last.
        inputs.back().applyGain (0.2f + 0.05f * (float) i);
        outputs.emplace_back (2, inputs.back().getNumSamples());
    }

    juce::MidiBuffer midi;
    // Blocks form the outer loop and instances the inner one, so all the others process between
    // two consecutive blocks of any instance. Rendering each one to the end in turn would hide
    // state that is overwritten between blocks.
    for (int start = 0; start < inputs[0].getNumSamples(); start += config.blockSize)
        for (int i = 0; i < numInstances; ++i)
        {
            juce::AudioBuffer<float> block (2, config.blockSize);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < config.blockSize; ++n)
                    block.setSample (c, n, (float) inputs[(size_t) i].getSample (c, start + n));
            instances[(size_t) i]->processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < config.blockSize; ++n)
                    outputs[(size_t) i].setSample (c, start + n, block.getSample (c, n));
        }

    for (int i = 0; i < numInstances; ++i)
    {
        EXPECT_EQ (firstNonFinite (outputs[(size_t) i]), -1) << "instance " << i;
        EXPECT_LT (delayedIdentityError (outputs[(size_t) i], inputs[(size_t) i]), 0.02) << "instance " << i;
        destroy (instances[(size_t) i]);
    }
}

// A leak of one block per instance would add 200 blocks; the framework's caches settle during warm-up.
TEST (Lifecycle, CreatingAndDeleting200TimesDoesNotGrowTheHeap)
{
    const Config config{44100.0, 128, 2, false};
    auto cycle = [&config]
    {
        auto instance = create();
        // A failed assertion returns from this lambda only; the loops that call it go on.
        ASSERT_NE (instance, nullptr);
        prepare (*instance, config);
        juce::AudioBuffer<float> buffer (2, config.blockSize);
        buffer.clear();
        TestHost::render (*instance, buffer, config.blockSize);
        destroy (instance);
    };

    // Messages still queued for the message thread and the framework's own threads hold blocks for a
    // moment: let them settle, and count the least seen.
    auto settledHeap = []
    {
        // Starts at the maximum so that the first reading is always taken.
        std::pair<long long, long long> least{std::numeric_limits<long long>::max(), 0};
        for (int i = 0; i < 5; ++i)
        {
            TestHost::dispatch (20);
            // The bytes belong to the reading with the fewest blocks; they are not minimised on
            // their own.
            if (CountingAllocator::liveAllocations() < least.first)
                least = {CountingAllocator::liveAllocations(), CountingAllocator::liveBytes()};
        }
        return least;
    };

    // These cycles come before the first measurement, so one-time allocations are already part of
    // the baseline.
    for (int i = 0; i < 20; ++i)
        cycle();
    const auto [blocksBefore, bytesBefore] = settledHeap();
    for (int i = 0; i < 200; ++i)
        cycle();
    const auto [blocksAfter, bytesAfter] = settledHeap();
    // Signed, so a heap that shrank gives a negative growth and passes.
    const auto blockGrowth = blocksAfter - blocksBefore;
    const auto byteGrowth = bytesAfter - bytesBefore;
    RecordProperty ("heap_block_growth", (int) blockGrowth);
    RecordProperty ("heap_byte_growth", (int) byteGrowth);
    // Over 200 cycles, one block kept in every fourth cycle already reaches the limit of 50.
    EXPECT_LT (blockGrowth, 50) << byteGrowth << " bytes";
    // 65536 bytes over 200 cycles catches a steady growth of 328 bytes per cycle.
    EXPECT_LT (byteGrowth, 64 * 1024) << blockGrowth << " blocks";
}
} // namespace
