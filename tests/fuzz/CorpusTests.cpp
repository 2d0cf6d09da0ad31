// The fuzzer's seeds are blobs that this processor writes; OSTREL_REGENERATE_STATE=1 rewrites them.
#include "StateBlob.h"
#include "processor/OstrelProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One corpus entry. The name gives both the file name and, without its hyphens, the test name;
// setUp brings a new processor into the state to save.
struct Seed
{
    const char* name;
    void (*setUp) (Kesk::OstrelProcessor&);
};

void defaults (Kesk::OstrelProcessor&) {}
void mixQuarter (Kesk::OstrelProcessor& processor)
{
    // The value is normalised to 0..1, so 0.25 is a quarter of the parameter's range and not a
    // value in its own unit.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->paramID == "Mix")
            ranged->setValueNotifyingHost (0.25f);
}
void everyValue (Kesk::OstrelProcessor& processor)
{
    // The fixed seed repeats the same numbers on every run. They are handed out in parameter
    // order, so inserting or moving a parameter changes the values of those after it.
    juce::Random random (5);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

class FuzzCorpus : public testing::TestWithParam<Seed>
{
};

TEST_P (FuzzCorpus, SeedIsABlobThisProcessorWrites)
{
    // Declared before the processor so that the framework outlives it.
    juce::ScopedJuceInitialiser_GUI framework;
    Kesk::OstrelProcessor processor;
    // A changed parameter count stops the test here, before any seed file can be rewritten.
    ASSERT_EQ (processor.getParameters().size(), 28);
    GetParam().setUp (processor);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    ASSERT_TRUE (Kesk::StateBlob::wellFormed (blob));

    const auto file = juce::File (OSTREL_TEST_DATA_DIR)
                          .getChildFile ("corpus")
                          .getChildFile (juce::String (GetParam().name) + ".blob");
    // Rewriting comes before loading, so a regenerating run also checks that the new file reads
    // back correctly.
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
                              // Test names can't contain hyphens, so "mix-quarter" becomes
                              // "mixquarter".
                              auto name = juce::String (info.param.name).removeCharacters ("-");
                              return name.toStdString();
                          });
} // namespace
