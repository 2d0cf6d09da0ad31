#include "Conformance.h"
#include "CountingAllocator.h"

#include <thread>

using namespace Kesk;
using namespace Kesk::Conformance;

namespace
{
struct RealtimeCase
{
    int channels;
    bool doublePrecision;
    bool bypassed;
};

void PrintTo (const RealtimeCase& test, std::ostream* out)
{
    *out << test.channels << " channels, " << (test.doublePrecision ? 64 : 32) << "-bit"
         << (test.bypassed ? ", bypassed" : "");
}

class HostedRealtime : public testing::TestWithParam<RealtimeCase>
{
};

// What the framework itself allocates on a process call, none of it in the plug-in's own code:
// - every block: Debian's JUCE 7.0.5 VST3 client copies the input bus's DynamicChannelMapping by value
//   in ClientBufferMapperData::setUpInputChannels (juce_audio_processors/format_types/juce_VST3Common.h,
//   "const auto mapping = map[busIndex];"), and with it a std::vector<int> of one entry per channel;
// - the first block on a thread only: the hosting side's HostBufferMapper grows its per-bus vectors of
//   channel pointers (push_back into cleared vectors that keep their capacity afterwards), one step per
//   channel for the input and the output bus, and the plug-in sets the thread up for its thread_local
//   storage on the thread's first use of it. On Linux that is one block of glibc's. The Windows DLL
//   carries its own libgcc and winpthread, which emulate thread_local storage on the heap: winpthread's
//   record of a thread it did not start (kept for reuse once the thread ends), its two arrays of the
//   thread's key values, and libgcc's array of the thread's variables and the VST3 client's flag.
constexpr long long frameworkAllocationsPerBlock = 1;
#if JUCE_WINDOWS
constexpr long long threadSetUpAllocations = 5;
#else
constexpr long long threadSetUpAllocations = 1;
#endif
std::size_t frameworkAllocationSize (int channels) { return (std::size_t) channels * sizeof (int); }
long long firstBlockWarmUpLimit (int channels)
{
    return 2 * channels + threadSetUpAllocations + frameworkAllocationsPerBlock;
}

template <typename Sample>
void runAudioThread (juce::AudioPluginInstance& instance, const RealtimeCase& test, int blockSize, int numBlocks,
                     std::vector<long long>& counts, std::vector<std::size_t>& sizes)
{
    juce::AudioBuffer<double> signal (test.channels, blockSize);
    fillSignal (signal, 48000.0);
    const auto source = convert<Sample> (signal);
    auto buffer = source;
    juce::MidiBuffer midi;
    juce::Random random (3);
    auto* gain = TestHost::findParameter (instance, "Low Filter Gain");
    auto* band = TestHost::findParameter (instance, "Listen Band");
    for (int block = 0; block < numBlocks; ++block)
    {
        // Automation from the audio thread, as hosts do; the values reach the plug-in with this block.
        if (gain != nullptr)
            gain->setValueNotifyingHost (random.nextFloat());
        if (band != nullptr && block % 16 == 0)
            band->setValueNotifyingHost ((float) (block / 16 % 6) / 5.0f);
        for (int c = 0; c < test.channels; ++c)
            buffer.copyFrom (c, 0, source, c, 0, blockSize);

        CountingAllocator::ScopedThreadCount count;
        if (test.bypassed)
            instance.processBlockBypassed (buffer, midi);
        else
            instance.processBlock (buffer, midi);
        counts[(size_t) block] = count.allocations();
        if (block > 0)
            for (int i = 0; i < count.numRecorded(); ++i)
                sizes.push_back (count.recordedSize (i)); // capacity reserved before the thread started
    }
}

TEST_P (HostedRealtime, ProcessAllocatesNothingBeyondTheFrameworksChannelMapCopy)
{
    const auto test = GetParam();
    constexpr int blockSize = 256, numBlocks = 200;
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    prepare (*instance, {48000.0, blockSize, test.channels, test.doublePrecision});

    std::vector<long long> counts ((size_t) numBlocks, -1);
    std::vector<std::size_t> sizes;
    sizes.reserve (CountingAllocator::ScopedThreadCount::maxRecorded * (size_t) numBlocks);
    std::thread audio (
        [&]
        {
            if (test.doublePrecision)
                runAudioThread<double> (*instance, test, blockSize, numBlocks, counts, sizes);
            else
                runAudioThread<float> (*instance, test, blockSize, numBlocks, counts, sizes);
        });
    audio.join();

    long long total = 0;
    for (int block = 1; block < numBlocks; ++block)
        total += counts[(size_t) block];
    RecordProperty ("first_block_allocations", (int) counts[0]);
    RecordProperty ("allocations_after_first_block", (int) total);
    std::cout << "[ measured ] first block " << counts[0] << " allocations, then " << total << " in " << numBlocks - 1
              << " process calls";
    if (!sizes.empty())
        std::cout << ", " << sizes.front() << " bytes each";
    std::cout << std::endl;

    EXPECT_LE (counts[0], firstBlockWarmUpLimit (test.channels));
    for (int block = 1; block < numBlocks; ++block)
        ASSERT_EQ (counts[(size_t) block], frameworkAllocationsPerBlock) << "block " << block;
    for (auto size : sizes)
        ASSERT_EQ (size, frameworkAllocationSize (test.channels));
    destroy (instance);
}

std::string realtimeName (const testing::TestParamInfo<RealtimeCase>& info)
{
    return std::string (info.param.channels == 1 ? "mono" : "stereo") +
           (info.param.doublePrecision ? "_double" : "_float") + (info.param.bypassed ? "_bypassed" : "");
}

INSTANTIATE_TEST_SUITE_P (Hosted, HostedRealtime,
                          testing::Values (RealtimeCase{2, false, false}, RealtimeCase{2, true, false},
                                           RealtimeCase{1, false, false}, RealtimeCase{1, true, false},
                                           RealtimeCase{2, false, true}, RealtimeCase{2, true, true}),
                          realtimeName);
} // namespace
