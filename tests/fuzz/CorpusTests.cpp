// The fuzzer's seeds are blobs that this processor writes; OSTREL_REGENERATE_STATE=1 rewrites them.
#include "StateBlob.h"
#include "processor/OstrelProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The name is the seed's file name without ".blob"; setUp brings a new processor into the state to
// be saved.
struct Seed
{
    const char* name;
    void (*setUp) (Kesk::OstrelProcessor&);
};

void defaults (Kesk::OstrelProcessor&) {}
void mixQuarter (Kesk::OstrelProcessor& processor)
{
    // Found by ID, not by position. The 0.25 is on the host's scale of 0 to 1, not in the
    // parameter's own unit.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->paramID == "Mix")
            ranged->setValueNotifyingHost (0.25f);
}
void everyValue (Kesk::OstrelProcessor& processor)
{
    // A fixed seed gives the same numbers on each run, so the blob can be compared with a stored
    // file. The numbers are dealt out in parameter order, so a new order changes the blob.
    juce::Random random (5);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

class FuzzCorpus : public testing::TestWithParam<Seed>
{
};

// A change in what the processor writes for one of these states fails here until the seed files
// are rewritten.
TEST_P (FuzzCorpus, SeedIsABlobThisProcessorWrites)
{
    // Declared before the processor, so that the framework is up before it is built and is shut
    // down after it is destroyed.
    juce::ScopedJuceInitialiser_GUI framework;
    Kesk::OstrelProcessor processor;
    ASSERT_EQ (processor.getParameters().size(), 28);
    GetParam().setUp (processor);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // Checked before the file is touched, so a malformed blob ends the test and is not stored as a
    // seed.
    ASSERT_TRUE (Kesk::StateBlob::wellFormed (blob));

    const auto file = juce::File (OSTREL_TEST_DATA_DIR)
                          .getChildFile ("corpus")
                          .getChildFile (juce::String (GetParam().name) + ".blob");
    // The rewritten file is still read back and compared below.
    if (juce::SystemStats::getEnvironmentVariable ("OSTREL_REGENERATE_STATE", {}) == "1")
        ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
    juce::MemoryBlock seed;
    ASSERT_TRUE (file.loadFileAsData (seed)) << file.getFullPathName();
    EXPECT_EQ (seed, blob);
}

INSTANTIATE_TEST_SUITE_P (Seeds, FuzzCorpus,
                          testing::Values (Seed{"defaults", defaults}, Seed{"mix-quarter", mixQuarter},
                                           Seed{"every-value", everyValue}),
                          [] (const testing::TestParamInfo<Seed>& info)
                          {
                              // GoogleTest takes no hyphens in test names: "mix-quarter" becomes
                              // "mixquarter", while the file keeps its hyphen.
                              auto name = juce::String (info.param.name).removeCharacters ("-");
                              return name.toStdString();
                          });

// The seeds and the inputs that once reached faults (tests/fuzz/regressions) pass the fuzzer's checks in
// every build; the fuzz run under the sanitizers starts from them too.
TEST (FuzzInputs, PassTheRestoreChecks)
{
    juce::ScopedJuceInitialiser_GUI framework;
    Kesk::OstrelProcessor processor;
    // The baseline is scattered values and not the defaults, so a rejected input that resets the
    // parameters shows up as a change.
    juce::Random random (99);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    juce::MemoryBlock baseline;
    processor.getStateInformation (baseline);

    int count = 0;
    for (const auto* folder : {"corpus", "regressions"})
        for (const auto& entry :
             juce::RangedDirectoryIterator (juce::File (OSTREL_TEST_DATA_DIR).getChildFile (folder), false, "*.blob"))
        {
            juce::MemoryBlock data;
            ASSERT_TRUE (entry.getFile().loadFileAsData (data));
            // Each check restores the baseline first, so one processor serves for all inputs and
            // their order does not matter.
            const char* failure = Kesk::StateBlob::checkRestore (processor, baseline, data.getData(), data.getSize());
            EXPECT_EQ (failure, nullptr) << entry.getFile().getFileName() << ": " << failure;
            ++count;
        }
    // Without a lower bound, a wrong path or empty folders would pass with nothing checked. The
    // count covers both folders together.
    EXPECT_GE (count, 9);
}

// Damaged values in an accepted blob restore as values that are missing: the parameters go back to their
// defaults, and the next save holds no text that is not a number.
TEST (FuzzInputs, NonFiniteValuesRestoreAsMissing)
{
    juce::ScopedJuceInitialiser_GUI framework;
    Kesk::OstrelProcessor processor;
    // Sets the parameters to 0.3 first: a restore that merely left a damaged value alone would
    // keep 0.3 and fail wherever the default differs.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.3f);
    juce::MemoryBlock data;
    ASSERT_TRUE (
        juce::File (OSTREL_TEST_DATA_DIR).getChildFile ("regressions/non-finite-values.blob").loadFileAsData (data));
    // The damage must lie in the values alone. A blob refused as a whole leaves the parameters as
    // they were, and would not exercise the handling of single values.
    ASSERT_TRUE (Kesk::StateBlob::acceptable (data.getData(), data.getSize()));
    processor.setStateInformation (data.getData(), (int) data.getSize());
    for (const auto* id : {"Mix", "Mode", "Input Gain"})
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
    }
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto text = saved.toString().toLowerCase();
    EXPECT_FALSE (text.contains ("nan") || text.contains ("inf")) << text;
}
} // namespace
