/*
 * Renders generated signals through hosted plug-in instances and checks the samples that come
 * back. One parameterised test covers finite output and latency over many sample rates and block
 * sizes; two others compare a pair of instances that differ in a single respect, the block sizes
 * or the sample precision. Each test creates an instance, prepares it, sets its parameters,
 * renders and destroys it. Rendering overwrites its buffer, so the tests keep the input apart and
 * convert a new copy for each run.
 */
#include "Conformance.h"
#include "tests/BusySession.h"

#include <limits>

using namespace Kesk;
using namespace Kesk::Conformance;

namespace
{
// Shared by all tests here, so that both instances of a comparison get identical settings.
const std::array<float, 28> busySettings = busySessionValues();

using RateAndBlock = std::tuple<double, int>;

class RatesAndBlockSizes : public testing::TestWithParam<RateAndBlock>
{
};

// Checks a new instance first with its parameters untouched, where the output must be the delayed
// input, and then with the busy settings, where only finite samples and an unchanged latency are
// required.
TEST_P (RatesAndBlockSizes, OutputIsFiniteAndDelayedByTheLatency)
{
    const auto [sampleRate, blockSize] = GetParam();
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    const Config config{sampleRate, blockSize, 2, false};
    prepare (*instance, config);
    EXPECT_EQ (instance->getLatencySamples(), latency);

    // At least two full blocks plus five samples, so for every tested size above 1 the length is
    // no multiple of the block. Size 512 gives 4101 samples, eight blocks and five over; size 4096
    // gives 8197.
    juce::AudioBuffer<double> input (2, juce::jmax (4096, 2 * blockSize) + 5);
    fillSignal (input, sampleRate);
    auto output = convert<float> (input);
    TestHost::render (*instance, output, blockSize);
    EXPECT_EQ (firstNonFinite (output), -1);
    EXPECT_LT (delayedIdentityError (output, input), 0.02);

    ASSERT_TRUE (hasParameters (*instance));
    {
        setParameterValues (*instance, busySettings);
        auto busy = convert<float> (input);
        // The instance is not prepared again between passes, so what it holds from one pass
        // carries into the next. The buffer is refilled each time so that a pass hears the input
        // and not the previous output.
        for (int pass = 0; pass < 3; ++pass)
        {
            TestHost::render (*instance, busy, blockSize);
            ASSERT_EQ (firstNonFinite (busy), -1) << "pass " << pass;
            busy = convert<float> (input);
        }
    }
    EXPECT_EQ (instance->getLatencySamples(), latency);
    destroy (instance);
}

std::string rateAndBlockName (const testing::TestParamInfo<RateAndBlock>& info)
{
    // The cast keeps the decimal point out of the name, as GoogleTest allows only letters, digits
    // and underscores: 44100.0 and 512 give 44100Hz_block512.
    return std::to_string ((int) std::get<0> (info.param)) + "Hz_block" + std::to_string (std::get<1> (info.param));
}

// Every rate is paired with every block size: 9 x 6 = 54 tests.
INSTANTIATE_TEST_SUITE_P (Hosted, RatesAndBlockSizes,
                          testing::Combine (testing::Values (8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0,
                                                             176400.0, 192000.0, 384000.0),
                                            testing::Values (1, 2, 31, 64, 512, 4096)),
                          rateAndBlockName);

// A host may pass any block size up to the prepared maximum; the result must not depend on it.
TEST (Processing, VaryingBlockSizesGiveTheSameOutputAsFixedBlocks)
{
    const Config config{44100.0, 512, 2, false};
    juce::AudioBuffer<double> input (2, 44100);
    fillSignal (input, config.sampleRate);

    auto fixed = create();
    // Two instances, so that neither run starts from state the other left behind.
    auto varying = create();
    ASSERT_NE (fixed, nullptr);
    ASSERT_NE (varying, nullptr);
    prepare (*fixed, config);
    prepare (*varying, config);
    ASSERT_TRUE (hasParameters (*fixed));
    {
        setParameterValues (*fixed, busySettings);
        setParameterValues (*varying, busySettings);
    }

    auto expected = convert<float> (input);
    TestHost::render (*fixed, expected, config.blockSize);

    auto actual = convert<float> (input);
    // The fixed seed repeats the same sequence of block sizes on each run, so a failure can be
    // reproduced.
    juce::Random random (7);
    juce::MidiBuffer midi;
    for (int start = 0; start < actual.getNumSamples();)
    {
        const int pick = random.nextInt (4);
        // A quarter of the blocks have 1 to 3 samples, a quarter are full and the rest have 1 to
        // 512. The cap fits the last block to what is left: with 100 samples remaining, a full
        // block becomes 100. The size is at least 1, so the loop always advances.
        const int size =
            juce::jmin (actual.getNumSamples() - start, pick == 0   ? 1 + random.nextInt (3)
                                                        : pick == 1 ? config.blockSize
                                                                    : 1 + random.nextInt (config.blockSize));
        // Refers to the samples of actual from start onwards without copying them, so processBlock
        // writes its result in place.
        juce::AudioBuffer<float> block (actual.getArrayOfWritePointers(), 2, start, size);
        varying->processBlock (block, midi);
        start += size;
    }

    EXPECT_EQ (varying->getLatencySamples(), latency);
    // Must come before the comparison: a NaN difference compares false in jmax and would leave
    // worst as it was.
    ASSERT_EQ (firstNonFinite (actual), -1);
    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < actual.getNumSamples(); ++n)
            worst = juce::jmax (worst, (double) std::abs (actual.getSample (c, n) - expected.getSample (c, n)));
    // Exact equality is intended; there is no tolerance for differences caused by where the blocks
    // are cut.
    EXPECT_EQ (worst, 0.0);
    destroy (fixed);
    destroy (varying);
}

// The 32-bit path widens to double, processes as the 64-bit path does and rounds once.
TEST (Processing, SinglePrecisionMatchesDoublePrecisionWithinFloatRounding)
{
    for (const int channels : {1, 2})
    {
        SCOPED_TRACE (channels);
        auto single = create();
        auto doubled = create();
        ASSERT_NE (single, nullptr);
        ASSERT_NE (doubled, nullptr);
        prepare (*single, {48000.0, 256, channels, false});
        prepare (*doubled, {48000.0, 256, channels, true});
        ASSERT_TRUE (hasParameters (*single));
        {
            setParameterValues (*single, busySettings);
            setParameterValues (*doubled, busySettings);
        }
        juce::AudioBuffer<double> input (channels, 48000);
        fillSignal (input, 48000.0);
        // Without this round trip the 64-bit instance would get input digits that the 32-bit one
        // never sees, and the outputs would differ for that reason alone.
        input = convert<double> (convert<float> (input)); // both paths hear the same samples

        auto singleOutput = convert<float> (input);
        auto doubleOutput = input;
        TestHost::render (*single, singleOutput, 256);
        TestHost::render (*doubled, doubleOutput, 256);
        // A NaN in the reference would also make the tolerance NaN, and the comparison below would
        // then count nothing.
        ASSERT_EQ (firstNonFinite (doubleOutput), -1);

        int mismatches = 0;
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < input.getNumSamples(); ++n)
            {
                const double expected = doubleOutput.getSample (c, n);
                // Rounding to float moves a normal value by at most 2^-24 of its size, so this
                // allows twice that: about 6.0e-8 for an expected 0.5. The small constant keeps
                // the tolerance above zero when the expected value is zero or tiny.
                const double tolerance = std::abs (expected) * std::ldexp (1.0, -23) + 1.0e-37;
                // The increment runs only for samples beyond the tolerance, so all of them are
                // counted while just the first five are printed.
                if (std::abs ((double) singleOutput.getSample (c, n) - expected) > tolerance && mismatches++ < 5)
                    ADD_FAILURE() << "channel " << c << " sample " << n << ": " << singleOutput.getSample (c, n)
                                  << " vs " << expected;
            }
        EXPECT_EQ (mismatches, 0);
        destroy (single);
        destroy (doubled);
    }
}
} // namespace
