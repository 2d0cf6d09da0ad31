#include "Conformance.h"

#include <atomic>
#include <thread>

using namespace Kesk;
using namespace Kesk::Conformance;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The host's bypass: the input comes out delayed by the latency, exactly, across block boundaries;
// parameter changes made meanwhile reach the equaliser with the first normal block, from where they glide.
TEST (HostBypass, GivesTheDelayedDrySignalAndHoldsChangesUntilTheFirstNormalBlock)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    prepare (*instance, {sampleRate, blockSize, 2, false});
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr) << "the framework's bypass parameter is missing";
    if (!hasParameters (*instance))
        GTEST_SKIP() << "the processor's bypassed path is not merged yet";

    constexpr int normalBlocks = 8, bypassedBlocks = 12, resumedBlocks = 60;
    juce::AudioBuffer<double> input (2, (normalBlocks + bypassedBlocks + resumedBlocks) * blockSize);
    fillSignal (input, sampleRate);
    auto output = convert<float> (input);
    const auto dry = convert<float> (input);
    juce::MidiBuffer midi;
    auto blockAt = [&output] (int index)
    { return juce::AudioBuffer<float> (output.getArrayOfWritePointers(), 2, index * blockSize, blockSize); };

    for (int b = 0; b < normalBlocks; ++b)
    {
        auto block = blockAt (b);
        instance->processBlock (block, midi);
    }
    bypass->setValueNotifyingHost (1.0f);
    TestHost::setParameter (*instance, "Output Gain", 1.0f); // +24 dB, held back while bypassed
    for (int b = normalBlocks; b < normalBlocks + bypassedBlocks; ++b)
    {
        auto block = blockAt (b);
        instance->processBlockBypassed (block, midi);
    }
    bypass->setValueNotifyingHost (0.0f);
    for (int b = normalBlocks + bypassedBlocks; b < normalBlocks + bypassedBlocks + resumedBlocks; ++b)
    {
        auto block = blockAt (b);
        instance->processBlock (block, midi);
    }
    EXPECT_EQ (instance->getLatencySamples(), latency);
    ASSERT_EQ (firstNonFinite (output), -1);

    const int bypassStart = normalBlocks * blockSize, resume = (normalBlocks + bypassedBlocks) * blockSize;
    for (int c = 0; c < 2; ++c)
        for (int n = bypassStart; n < resume; ++n)
            ASSERT_EQ (output.getSample (c, n), dry.getSample (c, n - latency))
                << "bypassed sample " << n << " channel " << c;

    // The first normal block continues from the dry path without a jump, and only then does the gain
    // change start to arrive: 8 samples on it is still within 10 % of unity, 50 ms later more than half of
    // the +24 dB is there (in decibels), 250 ms later all of it.
    double worstJump = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int n = resume; n < resume + 8; ++n)
        {
            const double expected = dry.getSample (c, n - latency);
            worstJump =
                juce::jmax (worstJump, std::abs (output.getSample (c, n) - expected) - 0.1 * std::abs (expected));
        }
    EXPECT_LT (worstJump, 0.02);
    auto gainAround = [&] (int from)
    {
        double out = 0.0, in = 0.0;
        for (int n = from; n < from + blockSize; ++n)
        {
            out += std::abs (output.getSample (0, n));
            in += std::abs (dry.getSample (0, n - latency));
        }
        return out / in;
    };
    const double fullGain = std::pow (10.0, 24.0 / 20.0);
    EXPECT_GT (gainAround (resume + (int) (0.05 * sampleRate)), std::sqrt (fullGain));
    EXPECT_NEAR (gainAround (resume + (int) (0.25 * sampleRate)), fullGain, 0.1 * fullGain);
    destroy (instance);
}

// The host moves every parameter on every block. From the audio thread (as automation is played) or from
// another thread while audio runs: the output stays finite and the latency stays.
class EveryParameterEveryBlock : public testing::TestWithParam<bool>
{
};

TEST_P (EveryParameterEveryBlock, KeepsTheOutputFinite)
{
    const bool fromAudioThread = GetParam();
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    prepare (*instance, {sampleRate, 64, 2, false});
    if (!hasParameters (*instance))
        GTEST_SKIP() << "the plug-in exposes no parameters yet";

    std::vector<juce::AudioProcessorParameter*> parameters;
    for (auto* id : parameterIds)
        parameters.push_back (TestHost::findParameter (*instance, id));

    juce::AudioBuffer<double> input (2, 2 * (int) sampleRate);
    fillSignal (input, sampleRate);
    auto output = convert<float> (input);
    std::atomic<bool> done{false};
    auto moveAll = [&parameters] (juce::Random& random)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (choiceItems[i] > 0 ? (float) random.nextInt (choiceItems[i]) /
                                                                           (float) (choiceItems[i] - 1)
                                                                     : random.nextFloat());
    };

    std::thread audio (
        [&]
        {
            juce::Random random (11);
            juce::MidiBuffer midi;
            for (int start = 0; start < output.getNumSamples(); start += 64)
            {
                if (fromAudioThread)
                    moveAll (random);
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 64);
                instance->processBlock (block, midi);
            }
            done = true;
        });
    juce::Random random (12);
    while (!done)
    {
        if (!fromAudioThread)
            moveAll (random);
        TestHost::dispatch (1);
    }
    audio.join();

    int channel = 0;
    const int bad = firstNonFinite (output, &channel);
    EXPECT_EQ (bad, -1) << "channel " << channel;
    EXPECT_EQ (instance->getLatencySamples(), latency);
    destroy (instance);
}

INSTANTIATE_TEST_SUITE_P (Hosted, EveryParameterEveryBlock, testing::Bool(),
                          [] (const testing::TestParamInfo<bool>& info)
                          { return info.param ? "FromAudioThread" : "FromAnotherThread"; });

// A change of every parameter at once glides in with the 50 ms smoothing: 2 ms after the host moved them,
// the output has gone only a small part of the way from the old setting's output to the new one's.
TEST (Automation, ChangesOfEveryParameterGlideIn)
{
    if (!equaliserMerged)
        GTEST_SKIP() << "today's signal processing is a plain delay; no setting changes the sound";
    constexpr int settleBlocks = 40, changeBlock = settleBlocks, window = (int) (0.002 * sampleRate);
    juce::AudioBuffer<double> input (2, (settleBlocks + 4) * blockSize);
    fillSignal (input, sampleRate);
    juce::Random random (5);
    int judged = 0;

    for (int trial = 0; trial < 6; ++trial)
    {
        SCOPED_TRACE (trial);
        const auto before = randomValues (random);
        auto after = randomValues (random);
        after[27] = before[27]; // the meter source does not sound

        // old setting throughout, new setting throughout, and old then new from the change block on
        auto render = [&] (const std::array<float, 28>& first, const std::array<float, 28>* second)
        {
            auto instance = create();
            if (instance == nullptr)
                return input;
            prepare (*instance, {sampleRate, blockSize, 2, true});
            setParameterValues (*instance, first);
            auto buffer = input;
            juce::MidiBuffer midi;
            for (int b = 0; b * blockSize < buffer.getNumSamples(); ++b)
            {
                if (second != nullptr && b == changeBlock)
                    setParameterValues (*instance, *second);
                juce::AudioBuffer<double> block (buffer.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
                instance->processBlock (block, midi);
            }
            destroy (instance);
            return buffer;
        };

        auto probe = create();
        ASSERT_NE (probe, nullptr);
        const bool parameters = hasParameters (*probe);
        destroy (probe);
        if (!parameters)
            GTEST_SKIP() << "the plug-in exposes no parameters yet";

        const auto oldOnly = render (before, nullptr);
        const auto newOnly = render (after, nullptr);
        const auto changed = render (before, &after);
        ASSERT_EQ (firstNonFinite (changed), -1);

        double fullDistance = 0.0, travelled = 0.0;
        const int from = changeBlock * blockSize;
        for (int c = 0; c < 2; ++c)
            for (int n = from; n < from + window; ++n)
            {
                fullDistance =
                    juce::jmax (fullDistance, std::abs (newOnly.getSample (c, n) - oldOnly.getSample (c, n)));
                travelled = juce::jmax (travelled, std::abs (changed.getSample (c, n) - oldOnly.getSample (c, n)));
            }
        if (fullDistance < 1.0e-3)
            continue; // the two settings happen to sound alike here
        EXPECT_LT (travelled, 0.2 * fullDistance) << "moved " << travelled << " of " << fullDistance;
        ++judged;
    }
    EXPECT_GT (judged, 3);
}
} // namespace
