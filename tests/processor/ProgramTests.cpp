/*
 * Exercises the factory programs: their names, their stored values, and when a program change is
 * applied or ignored. An ignore flag is set by construction and again by the first prepare; it
 * swallows one change, or is cleared by a processed block. Tests about values therefore make the
 * processor live first, while tests about the flag drive these steps by hand. The last test
 * follows a change from the host announcement to the signal processing.
 */
#include "RecordingDsp.h"

#include "tests/ExpectedPrograms.h"

#include <gtest/gtest.h>

namespace
{
using namespace Kesk;
using Kesk::Testing::RecordingProcessor;

class Programs : public testing::Test
{
protected:
    // A processor past the ignore rules: it has processed a block.
    void makeLive()
    {
        // The order matters: the first prepare sets the ignore flag again, so a block processed
        // before it would not be enough.
        processor.prepareAs (48000.0, 512, 2);
        processor.processOne();
    }

    // A snapshot in ParameterIndex order, so two of them can be compared as a whole.
    std::vector<float> raws() const
    {
        std::vector<float> values;
        for (int k = 0; k < numParameterIndices; ++k)
            values.push_back (processor.raw (k));
        return values;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    RecordingProcessor processor;
};

TEST_F (Programs, HaveTheirNamesAndClampNumbers)
{
    const auto& names = Kesk::Testing::expectedProgramNames;
    ASSERT_EQ (processor.getNumPrograms(), 11);
    for (int p = 0; p < 11; ++p)
    {
        EXPECT_EQ (processor.getProgramName (p), names[p]);
        EXPECT_EQ (processor.factoryPresets[p].index, p);
        EXPECT_EQ (processor.factoryPresets[p].name, names[p]);
        EXPECT_EQ (processor.factoryPresets[p].numValues, numParameterIndices);
    }
    // Numbers past the end give the last program, number 10, and negative ones give program 0.
    EXPECT_EQ (processor.getProgramName (11), "Aggressive Organ");
    EXPECT_EQ (processor.getProgramName (1000), "Aggressive Organ");
    EXPECT_EQ (processor.getProgramName (-1), "Default");
    EXPECT_EQ (processor.getProgramName (-5), "Default");
    EXPECT_TRUE (processor.factoryPresets[11].name.isEmpty());

    // Renaming is accepted without effect, so the name stays the factory one.
    processor.changeProgramName (1, "Renamed");
    EXPECT_EQ (processor.getProgramName (1), "Tebo-808 EQ");
}

TEST_F (Programs, DefaultProgramEqualsTheRegistrationDefaults)
{
    const auto& preset = processor.factoryPresets[0];
    for (int k = 0; k < numParameterIndices; ++k)
    {
        auto* parameter = processor.valueTreeState.getParameter (processor.parameterIds[k]);
        // Both sides are normalised values, so choices and floats can be compared alike.
        EXPECT_FLOAT_EQ (preset.values[k], parameter->getDefaultValue()) << processor.parameterIds[k];
    }
}

TEST_F (Programs, FirstChangeAfterConstructionIsIgnored)
{
    const auto defaults = raws();
    processor.setCurrentProgram (3);
    EXPECT_EQ (raws(), defaults);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The ignored call changed no value and no program number, but it used up the flag, so the
    // same call works the second time.
    EXPECT_FALSE (processor.ignoreNextProgramChange.load());

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (processor.raw (LowFilterGain), 1.0f);
    EXPECT_EQ (processor.raw (HighFilterGain), 0.0f);
    EXPECT_EQ (processor.raw (HighFilterFreq), 0.0f);
    EXPECT_FLOAT_EQ (processor.raw (LowFilterSaturation), 0.065f);
}

TEST_F (Programs, FirstChangeAfterTheFirstPrepareIsIgnoredUnlessABlockRan)
{
    processor.setCurrentProgram (3); // used up by construction's flag
    // The flag is already down, so this call is applied, and the program number is 0 when the
    // prepare comes.
    processor.setCurrentProgram (0);
    processor.prepareAs (48000.0, 512, 2);
    EXPECT_TRUE (processor.ignoreNextProgramChange.load());
    processor.setCurrentProgram (4);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FALSE (processor.ignoreNextProgramChange.load());
    processor.setCurrentProgram (4);
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    // A later prepare sets nothing; a block before the first change after prepare clears the flag.
    processor.prepareAs (48000.0, 512, 2);
    EXPECT_FALSE (processor.ignoreNextProgramChange.load());

    // A fresh processor, because the first one has already had its first prepare.
    RecordingProcessor other;
    other.prepareAs (48000.0, 512, 2);
    other.processOne();
    // This is its first program change ever, and it is applied because the block cleared the flag.
    other.setCurrentProgram (5);
    EXPECT_EQ (other.getCurrentProgram(), 5);
}

TEST_F (Programs, BypassedBlocksDoNotClearTheIgnoreFlag)
{
    processor.prepareAs (48000.0, 512, 2);
    processor.processOneBypassed();
    // Only normal processing counts as a running block; after a bypassed one the next change would
    // still be ignored.
    EXPECT_TRUE (processor.ignoreNextProgramChange.load());
}

TEST_F (Programs, OutOfRangeNumbersApplyTheNearestProgram)
{
    makeLive();
    processor.setCurrentProgram (42);
    EXPECT_EQ (processor.getCurrentProgram(), 10);
    EXPECT_FLOAT_EQ (processor.raw (HighFilterSaturation), 0.275099f);
    processor.setCurrentProgram (-3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (Programs, StoredValuesOffTheItemsSelectTheNearestItem)
{
    makeLive();
    processor.setCurrentProgram (6);
    // Listen Band has items 0 to 5, so any stored value between about 0.3 and 0.5 rounds to item
    // 2.
    EXPECT_EQ (processor.raw (ListenBand), 2.0f);
    EXPECT_EQ (processor.valueTreeState.getParameter ("Listen Band")->getCurrentValueAsText(), "LMF");
    // Float parameters have no steps and keep the stored value as it is.
    EXPECT_FLOAT_EQ (processor.raw (Mode), 0.466122f);

    processor.setCurrentProgram (2);
    EXPECT_EQ (processor.raw (AutoListenOn), 0.0f);
    EXPECT_FLOAT_EQ (processor.raw (OutputGain), 0.605f);
    EXPECT_FLOAT_EQ (processor.raw (HighFilterFreq), 0.335f);
}

TEST_F (Programs, ProgramZeroRestoresEveryDefault)
{
    const auto defaults = raws();
    makeLive();
    processor.setCurrentProgram (7);
    // Makes sure program 7 really moved something; otherwise the comparison after program 0 would
    // prove nothing.
    EXPECT_NE (raws(), defaults);
    processor.setCurrentProgram (0);
    EXPECT_EQ (raws(), defaults);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

// Every value is announced, changed or not, and reaches the signal processing at the next block.
TEST_F (Programs, AnnounceAllValuesAndReachTheSignalProcessingAtTheNextBlock)
{
    struct Counter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        // Pure virtual in the listener class, so it needs a body even though nothing is counted
        // here.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int changes = 0;
    } counter;
    makeLive();
    processor.addListener (&counter);
    processor.setCurrentProgram (0);
    // The processor already holds program 0's values, so every one of these calls announces an
    // unchanged value.
    EXPECT_EQ (counter.changes, numParameterIndices);
    // The counter is a local that dies before the fixture's processor, which must not keep a
    // pointer to it.
    processor.removeListener (&counter);

    processor.recorder->log.clear();
    processor.setCurrentProgram (3);
    // Changing the program only stores the values; nothing is sent until the next block.
    EXPECT_TRUE (processor.recorder->sentParameters().empty());
    processor.processOne();
    const auto sent = processor.recorder->sentParameters();
    // Although all values were announced, only the five in which program 3 differs from program 0
    // are sent.
    const std::vector<std::pair<int, float>> expected = {
        {LowFilterGain, 1.0f},  {LowFilterFreq, 0.405f}, {LowFilterSaturation, 0.065f},
        {HighFilterGain, 0.0f}, {HighFilterFreq, 0.0f},
    };
    // Ends the test on a different length, as the loop indexes both lists together.
    ASSERT_EQ (sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ (sent[i].first, expected[i].first);
        EXPECT_FLOAT_EQ (sent[i].second, expected[i].second);
    }
}
} // namespace
