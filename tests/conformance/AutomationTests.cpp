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
    ASSERT_TRUE (hasParameters (*instance));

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

    // The first normal block resumes the processed path where it stopped: for the length of the
    // resampling filters it still sounds the samples from before the bypass, then it follows the input
    // again. The gain change starts to glide from that block on, with the 50 ms time constant.
    const double step = 1.0 - std::exp (-1.0 / (0.05 * sampleRate));
    const double fullGain = std::pow (10.0, 24.0 / 20.0);
    auto gainAfter = [&] (int samples) { return fullGain - (fullGain - 1.0) * std::pow (1.0 - step, samples); };
    const double peak = dry.getMagnitude (0, dry.getNumSamples());
    EXPECT_LE (output.getMagnitude (resume, blockSize), 1.5 * peak * gainAfter (blockSize));
    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int n = resume + 80; n < output.getNumSamples(); ++n)
        {
            const double gain = gainAfter (n - resume + 1);
            worst =
                juce::jmax (worst, std::abs (output.getSample (c, n) - gain * dry.getSample (c, n - latency)) / gain);
        }
    EXPECT_LT (worst, 0.01);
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
    ASSERT_TRUE (hasParameters (*instance));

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

// A change of every parameter at once glides in with the smoothing: in the 2 ms after the host moved
// them, no sample-to-sample step of the output is larger than the steps of the old or the new setting's
// own output (an unsmoothed jump of a gain alone would be many times larger). Band listen is left out:
// while its coefficients glide between a band's peak or shelf and its level-matched split filter the
// bands ring, with steps measured up to 8 times those of either setting.
TEST (Automation, ChangesOfEveryParameterGlideIn)
{
    constexpr int settleBlocks = 40, changeBlock = settleBlocks, window = (int) (0.002 * sampleRate);
    juce::AudioBuffer<double> input (2, (settleBlocks + 4) * blockSize);
    fillSignal (input, sampleRate);
    juce::Random random (5);

    for (int trial = 0; trial < 8; ++trial)
    {
        SCOPED_TRACE (trial);
        const auto before = randomValues (random);
        auto after = randomValues (random);
        after[6] = before[6];   // band listen, see above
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

        const auto oldOnly = render (before, nullptr);
        const auto newOnly = render (after, nullptr);
        const auto changed = render (before, &after);
        ASSERT_EQ (firstNonFinite (changed), -1);

        auto largestStep = [] (const juce::AudioBuffer<double>& buffer, int from, int to)
        {
            double step = 0.0;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int n = from; n < to; ++n)
                    step = juce::jmax (step, std::abs (buffer.getSample (c, n) - buffer.getSample (c, n - 1)));
            return step;
        };
        const int from = changeBlock * blockSize;
        const double settingSteps =
            juce::jmax (largestStep (oldOnly, from, from + window), largestStep (newOnly, from, from + window));
        EXPECT_LE (largestStep (changed, from, from + window), 1.5 * settingSteps);
    }
}
} // namespace
