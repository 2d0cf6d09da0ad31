/*
 * Covers what a host asks of the processor around the audio itself. A table checks which channel
 * layouts are accepted, and a processor made through the plugin's factory function is questioned
 * about its fixed answers and initial state. The remaining tests use the recording variant to
 * observe that the signal processing object is deleted with its processor and left alone by a
 * release.
 */
#include "RecordingDsp.h"
#include "editor/OstrelEditor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

struct LayoutCase
{
    Set in, out;
    bool accepted;
};

class BusRule : public testing::TestWithParam<LayoutCase>
{
};

TEST_P (BusRule, AcceptsOnlyEqualSetsOfAtMostTwoChannels)
{
    // Declared before the processor so that JUCE is initialised first and shut down last.
    juce::ScopedJuceInitialiser_GUI framework;
    Kesk::OstrelProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    // One bus per side, matching the processor; JUCE rejects a layout whose bus counts differ
    // before it asks the plugin.
    layout.inputBuses.add (GetParam().in);
    layout.outputBuses.add (GetParam().out);
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().accepted);
}

// Equal sets alone are not enough: disabled on both sides has no channels and LCR has three. Two
// discrete channels pass, so the rule looks at equality and count, not at the stereo type.
INSTANTIATE_TEST_SUITE_P (Layouts, BusRule,
                          testing::Values (LayoutCase{Set::mono(), Set::mono(), true},
                                           LayoutCase{Set::stereo(), Set::stereo(), true},
                                           LayoutCase{Set::mono(), Set::stereo(), false},
                                           LayoutCase{Set::stereo(), Set::mono(), false},
                                           LayoutCase{Set::disabled(), Set::disabled(), false},
                                           LayoutCase{Set::disabled(), Set::stereo(), false},
                                           LayoutCase{Set::createLCR(), Set::createLCR(), false},
                                           LayoutCase{Set::discreteChannels (2), Set::discreteChannels (2), true}));
} // namespace

// Declared at global scope, outside the unnamed namespace, because a declaration inside it would
// name a different function with no definition.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
TEST (Lifecycle, NewProcessorAnswersAsTheProduct)
{
    juce::ScopedJuceInitialiser_GUI framework;
    // The caller owns what the factory returns; the cast pointer below only borrows it.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* processor = dynamic_cast<Kesk::OstrelProcessor*> (created.get());
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getName(), "Ostrel");
    EXPECT_EQ (processor->getNumPrograms(), 11);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_TRUE (processor->supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_EQ (processor->lastSampleRate.load(), 0.0);
    // Set from the start, so a program change sent right after construction is ignored.
    EXPECT_TRUE (processor->ignoreNextProgramChange.load());
    EXPECT_FALSE (processor->forceParameterSync.load());
    ASSERT_NE (processor->dsp, nullptr);
    EXPECT_EQ (processor->dsp->latencySamples, 32);
    // The signal processing object holds a pointer back to the processor that made it.
    EXPECT_EQ (processor->dsp->owner, processor);
    EXPECT_EQ (processor->getBypassParameter(), nullptr);

    EXPECT_EQ (processor->getBusCount (true), 1);
    EXPECT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (processor->getBus (false, 0)->isEnabledByDefault());

    const auto& state = processor->valueTreeState.state;
    EXPECT_TRUE (state.hasType ("OK"));
    // One child per parameter, the same 28 that the parameter table lists.
    ASSERT_EQ (state.getNumChildren(), 28);
    for (const auto& child : state)
    {
        EXPECT_TRUE (child.hasType ("PARAM"));
        EXPECT_TRUE (child.hasProperty ("id"));
        EXPECT_TRUE (child.hasProperty ("value"));
    }
}

TEST (Lifecycle, DeletesItsSignalProcessingOnce)
{
    juce::ScopedJuceInitialiser_GUI framework;
    // The counter is static and keeps its value between tests, so only the difference counts.
    const int before = Kesk::Testing::RecordingDsp::deletions;
    {
        Kesk::Testing::RecordingProcessor processor;
        EXPECT_EQ (Kesk::Testing::RecordingDsp::deletions, before);
    }
    // Exactly one more: a leak would leave the count unchanged and a double delete would raise it
    // by two.
    EXPECT_EQ (Kesk::Testing::RecordingDsp::deletions, before + 1);
}

TEST (Lifecycle, ReleaseChangesNothingAndTheEditorIsOstrels)
{
    juce::ScopedJuceInitialiser_GUI framework;
    Kesk::Testing::RecordingProcessor processor;
    processor.prepareAs (44100.0, 128, 1);
    // Drops whatever the prepare recorded, so that an entry found later can only come from the
    // release.
    processor.recorder->log.clear();
    processor.releaseResources();
    EXPECT_TRUE (processor.recorder->log.empty());
    EXPECT_EQ (processor.lastSampleRate.load(), 44100.0);
    EXPECT_EQ (processor.lastNumInputs.load(), 1);
    // Declared after the processor and therefore destroyed before it, as JUCE requires of an
    // editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (dynamic_cast<Kesk::OstrelEditor*> (editor.get()), nullptr);
}
} // namespace
