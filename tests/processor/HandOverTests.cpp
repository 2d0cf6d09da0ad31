/*
 * Checks when the processor hands parameter values to its signal processing: after a prepare,
 * between blocks, under bypass and with values that are not finite. Most tests use a processor
 * whose signal processing records its calls; they change a value, process a block and read the
 * recorded pairs of index and value. Clearing the log between steps confines each check to the
 * blocks that follow. A changed configuration sets forceParameterSync, and the next processed
 * block answers it with a full send. One test runs the product's own signal processing to check
 * the audio itself.
 */
#include "RecordingDsp.h"

#include "dsp/OstrelDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Kesk;
using Kesk::Testing::RecordingDsp;
using Kesk::Testing::RecordingProcessor;
using Call = RecordingDsp::Call;

// Each test starts already prepared at 48 kHz with 512 samples and two channels, and with an empty
// log, so only its own steps are recorded.
class HandOver : public testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareAs (48000.0, 512, 2);
        processor.recorder->log.clear();
    }

    std::vector<std::pair<int, float>> sent() const { return processor.recorder->sentParameters(); }
    const std::vector<RecordingDsp::Entry>& log() const { return processor.recorder->log; }
    void clear() { processor.recorder->log.clear(); }

    // The block after a configuration change sends all parameters, in ParameterIndex order.
    void expectAllSentOnce()
    {
        const auto values = sent();
        // An ASSERT, because the loop below indexes the vector up to this size.
        ASSERT_EQ (values.size(), static_cast<size_t> (numParameterIndices));
        for (int i = 0; i < numParameterIndices; ++i)
        {
            EXPECT_EQ (values[i].first, i);
            EXPECT_EQ (values[i].second, processor.raw (i));
        }
        // The full send uses the flag up, so the block after it sends only changes again.
        EXPECT_FALSE (processor.forceParameterSync.load());
    }

    juce::ScopedJuceInitialiser_GUI framework;
    RecordingProcessor processor;
};

TEST_F (HandOver, FirstPrepareRecordsTheConfigurationAndReportsTheLatency)
{
    RecordingProcessor fresh;
    EXPECT_EQ (fresh.lastSampleRate.load(), 0.0);
    EXPECT_EQ (fresh.getLatencySamples(), 0);
    fresh.prepareAs (48000.0, 512, 2);
    // The first prepare arms the ignore rule for program changes but requests no full send.
    EXPECT_TRUE (fresh.ignoreNextProgramChange.load());
    EXPECT_FALSE (fresh.forceParameterSync.load());
    EXPECT_EQ (fresh.lastSampleRate.load(), 48000.0);
    EXPECT_EQ (fresh.lastBlockSize.load(), 512);
    EXPECT_EQ (fresh.lastNumInputs.load(), 2);
    EXPECT_EQ (fresh.lastNumOutputs.load(), 2);
    EXPECT_EQ (fresh.getLatencySamples(), 32);
    ASSERT_EQ (fresh.recorder->log.size(), 1u);
    EXPECT_EQ (fresh.recorder->log[0].call, Call::prepare);
    EXPECT_EQ (fresh.recorder->sampleRate, 48000.0);
    EXPECT_EQ (fresh.recorder->blockSize, 512);
    EXPECT_EQ (fresh.recorder->numInputs, 2);
    EXPECT_EQ (fresh.recorder->numOutputs, 2);

    // Nothing moved since registration: the first block sends nothing.
    fresh.recorder->log.clear();
    fresh.processOne();
    EXPECT_TRUE (fresh.recorder->sentParameters().empty());
}

TEST_F (HandOver, UnchangedPrepareForcesNoResend)
{
    struct LatencyWatch : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Other change notifications pass uncounted.
            latencyReports += details.latencyChanged ? 1 : 0;
        }
        int latencyReports = 0;
    } watch;
    // Added after SetUp has prepared the processor, so the first latency report, from 0 to 32, is
    // not counted.
    processor.addListener (&watch);
    processor.prepareAs (48000.0, 512, 2);
    // The neighbouring double is about 7e-12 Hz away, and so small a difference counts as the same
    // rate.
    processor.prepareAs (std::nextafter (48000.0, 1e9), 512, 2);
    processor.prepareAs (48000.0, 512, 2);
    processor.prepareAs (std::nextafter (48000.0, 0.0), 512, 2);
    processor.removeListener (&watch);
    EXPECT_EQ (watch.latencyReports, 0);
    EXPECT_FALSE (processor.forceParameterSync.load());
    // The slightly different rate is recorded all the same, although it forces nothing.
    EXPECT_EQ (processor.lastSampleRate.load(), std::nextafter (48000.0, 0.0));
    clear();
    processor.processOne();
    EXPECT_TRUE (sent().empty());
}

struct ConfigurationChange
{
    const char* what;
    double rate;
    int block;
    int channels;
};

// HandOver already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Resend : public HandOver, public testing::WithParamInterface<ConfigurationChange>
{
};

TEST_P (Resend, AfterAChangedConfigurationSendsEveryParameterOnce)
{
    // Sent before the change, so Mix is no longer pending. That it appears again with 0.25 shows
    // that the resend carries current values, not just changes.
    processor.setNormalised (Mix, 0.25f);
    processor.processOne();
    clear();
    const auto& change = GetParam();
    processor.prepareAs (change.rate, change.block, change.channels);
    EXPECT_TRUE (processor.forceParameterSync.load());
    EXPECT_EQ (processor.recorder->numInputs, change.channels);
    clear();
    processor.processOne();
    expectAllSentOnce();
    // Mix can serve as the position because a full send is in ParameterIndex order.
    EXPECT_EQ (sent()[Mix].second, 0.25f);
    clear();
    processor.processOne();
    EXPECT_TRUE (sent().empty());
}

// In the last case 1.0 + 1e-15 rounds to a rate about 5e-11 Hz above 48000, some seven double
// steps. That already counts as a change, unlike the single step in
// UnchangedPrepareForcesNoResend.
INSTANTIATE_TEST_SUITE_P (Changes, Resend,
                          testing::Values (ConfigurationChange{"rate", 44100.0, 512, 2},
                                           ConfigurationChange{"block", 48000.0, 256, 2},
                                           ConfigurationChange{"channels", 48000.0, 512, 1},
                                           ConfigurationChange{"relative", 48000.0 * (1.0 + 1e-15), 512, 2}),
                          [] (const testing::TestParamInfo<ConfigurationChange>& info)
                          { return std::string (info.param.what); });

TEST_F (HandOver, SmallStepsAreSentOnceTheyAddUpSinceTheLastSend)
{
    processor.setNormalised (Mix, 0.5f);
    processor.processOne();
    ASSERT_EQ (sent().size(), 1u);
    EXPECT_EQ (sent()[0], std::make_pair (static_cast<int> (Mix), 0.5f));
    clear();

    // The difference is taken from the last value sent, 0.5, not from the last one seen. 0.00005
    // and 0.00009 stay below 0.0001, while 0.5001f is stored as about 0.50010002 and just exceeds
    // it. Measured from 0.50009, the last step would be only 0.00001 and would be lost.
    processor.setNormalised (Mix, 0.50005f);
    processor.processOne();
    EXPECT_TRUE (sent().empty());
    processor.setNormalised (Mix, 0.50009f);
    processor.processOne();
    EXPECT_TRUE (sent().empty()); // each step < 0.0001, total still < 0.0001
    processor.setNormalised (Mix, 0.5001f);
    processor.processOne();
    ASSERT_EQ (sent().size(), 1u);
    EXPECT_EQ (sent()[0], std::make_pair (static_cast<int> (Mix), 0.5001f));
}

TEST_F (HandOver, ChoiceChangesAreAlwaysSentAsItemIndices)
{
    processor.setNormalised (ListenBand, 0.2f);
    processor.processOne<double>();
    ASSERT_EQ (sent().size(), 1u);
    // The normalised 0.2 selects item 1, and the signal processing receives that index, not the
    // 0.2.
    EXPECT_EQ (sent()[0], std::make_pair (static_cast<int> (ListenBand), 1.0f));
    // The audio is processed after the hand-over, at the block's width.
    EXPECT_EQ (log().back().call, Call::process);
    EXPECT_TRUE (log().back().isDouble);
    EXPECT_EQ (log().back().numSamples, 64);
}

TEST_F (HandOver, BypassHoldsChangesBackUntilTheNextProcessedBlock)
{
    processor.setNormalised (OutputGain, 0.75f);
    processor.setNormalised (Power, 0.0f);
    processor.processOneBypassed<float>();
    processor.processOneBypassed<double>();
    // Two entries for two blocks: no parameter was sent along with them.
    ASSERT_EQ (log().size(), 2u);
    EXPECT_EQ (log()[0].call, Call::processBypassed);
    EXPECT_FALSE (log()[0].isDouble);
    EXPECT_EQ (log()[1].call, Call::processBypassed);
    EXPECT_TRUE (log()[1].isDouble);
    clear();
    processor.processOne();
    // Both changes arrive in parameter order, Power first, although OutputGain was set first.
    const std::vector<std::pair<int, float>> expected = {{Power, 0.0f}, {OutputGain, 0.75f}};
    EXPECT_EQ (sent(), expected);
}

// Before any prepare the framework's bypass applies: outputs beyond the inputs are cleared, the
// signal processing is not called.
TEST (BypassBeforePrepare, LeavesTheSignalProcessingAlone)
{
    juce::ScopedJuceInitialiser_GUI framework;
    RecordingProcessor processor;
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);
    EXPECT_TRUE (processor.recorder->log.empty());
    // The sample is still in its place, so no latency delay was applied either.
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
}

// The product's signal processing delays the dry signal by its latency on the bypassed path.
TEST (BypassedOutput, IsTheInputDelayedByTheLatency)
{
    juce::ScopedJuceInitialiser_GUI framework;
    OstrelProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    ASSERT_EQ (processor.getLatencySamples(), 32);
    juce::AudioBuffer<double> buffer (2, 64);
    // A ramp starting at 1, with 100 added on the second channel: no input sample is zero, and
    // each value tells its position and channel.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 64; ++n)
            buffer.setSample (c, n, n + 1.0 + c * 100.0);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);
    // The first 32 samples are the silence of the fresh delay. Sample 32 then holds input sample
    // 0: 32 - 31 = 1 on the first channel, 101 on the second.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 64; ++n)
            EXPECT_DOUBLE_EQ (buffer.getSample (c, n), n < 32 ? 0.0 : n - 31.0 + c * 100.0) << c << "/" << n;
}
// A raw value that is not a finite number (a host can set a NaN) is never sent, not even when a change of
// configuration sends everything; the value sent before stays in force.
TEST_F (HandOver, NonFiniteRawValueIsNeverSent)
{
    processor.setNormalised (Mix, 0.25f);
    processor.processOne();
    clear();
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        // Stored directly in the raw value, not through setNormalised. The first block tries the
        // ordinary hand-over, the one after the changed rate the full send.
        processor.rawParameterValues[Mix]->store (bad);
        processor.processOne();
        processor.prepareAs (44100.0, 512, 2);
        processor.processOne();
        const auto values = sent();
        // The log covers both blocks, so this count also shows that the first one sent nothing.
        EXPECT_EQ (values.size(), static_cast<size_t> (numParameterIndices - 1));
        for (const auto& [index, value] : values)
            EXPECT_NE (index, Mix) << value;
        // Going back to 48 kHz makes 44.1 kHz a change again in the next pass. The block uses up
        // the resend this causes before the log is cleared.
        processor.prepareAs (48000.0, 512, 2);
        processor.processOne();
        clear();
    }
    // A finite value is sent again at once, and alone, since no full send is pending.
    processor.rawParameterValues[Mix]->store (0.5f);
    processor.processOne();
    ASSERT_EQ (sent().size(), 1u);
    EXPECT_EQ (sent()[0], std::make_pair (static_cast<int> (Mix), 0.5f));
}
} // namespace
