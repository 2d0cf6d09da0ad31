/*
 * Checks that a plug-in instance's saved state brings back its settings, both within one run and
 * against blobs kept on disk. The fixture makes and prepares one instance; the tests set values on
 * it, render a block, save, and load a state into a newly made instance, whose values, re-saved
 * bytes or sound are then compared. The block between setting and saving matters, since that is
 * how the values reach the processor. The last test restores repeatedly while a second thread
 * processes audio on the same instance.
 */
#include "Conformance.h"

#include "tests/CommaLocale.h"

#include <atomic>
#include <string>
#include <thread>

using namespace Kesk;
using namespace Kesk::Conformance;

namespace
{
// Every prepare call here uses this rate and block size, so instances whose output is compared
// differ only in their settings and history.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The settings saved in the committed blobs of both architectures (ParameterIndex order).
const std::array<float, 28> goldenSettings{0.0f, 0.25f,   0.625f,  1.0f,  0.375f, 0.75f, 0.4f, //
                                           1.0f, 0.125f,  0.875f,  0.5f,                       //
                                           0.0f, 0.9375f, 0.0625f, 0.25f,                      //
                                           1.0f, 0.3125f, 0.6875f, 0.75f,                      //
                                           0.0f, 0.5625f, 0.4375f, 1.0f,                       //
                                           1.0f, 0.1875f, 0.8125f, 0.0f,                       //
                                           0.0f};

// The architecture string is the file name: "i386" gives state/i386.blob below the configured
// directory.
juce::File goldenFile (const juce::String& arch)
{
    return juce::File (OSTREL_CONFORMANCE_DIR).getChildFile ("state").getChildFile (arch + ".blob");
}

// An unset variable yields the empty default, so only the exact value "1" turns writing on.
bool regenerating() { return juce::SystemStats::getEnvironmentVariable ("OSTREL_REGENERATE_STATE", {}) == "1"; }

// Choice parameters come back as their item positions: 0.4 of Listen Band is the item "LMF" at 0.4.
void expectValues (const std::array<float, 28>& actual, const std::array<float, 28>& expected)
{
    for (size_t i = 0; i < actual.size(); ++i)
    {
        float wanted = expected[i];
        // Rounds to the nearest of the evenly spaced item positions: with 6 items, 0.33 becomes
        // round (1.65) / 5 = 0.4. Parameters with an item count of 0 are compared as set.
        if (choiceItems[i] > 0)
            wanted = (float) juce::roundToInt (wanted * (float) (choiceItems[i] - 1)) / (float) (choiceItems[i] - 1);
        EXPECT_NEAR (actual[i], wanted, 1.0e-6) << parameterIds[i];
    }
}

juce::AudioBuffer<float> renderInput (juce::AudioPluginInstance& instance, int numSamples)
{
    juce::AudioBuffer<double> input (2, numSamples);
    // The arguments are the same on every call of a given length, so two instances can be compared
    // sample by sample.
    fillSignal (input, sampleRate, 9);
    auto buffer = convert<float> (input);
    TestHost::render (instance, buffer, blockSize);
    return buffer;
}

class StateFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = create();
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_NE (instance, nullptr);
        prepare (*instance, {sampleRate, blockSize, 2, false});
        ASSERT_TRUE (hasParameters (*instance));
    }
    void TearDown() override { destroy (instance); }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (StateFixture, SavedStateRestoresInAFreshInstance)
{
    juce::Random random (21);
    const auto values = randomValues (random);
    setParameterValues (*instance, values);
    renderInput (*instance, blockSize); // the values reach the processor
    const auto saved = componentState (*instance);
    ASSERT_GT (saved.getSize(), 9u);

    auto fresh = create();
    ASSERT_NE (fresh, nullptr);
    prepare (*fresh, {sampleRate, blockSize, 2, false});
    setComponentState (*fresh, saved);
    expectValues (parameterValues (*fresh), values);
    // No block has been rendered on fresh yet: a restored state must be saveable without one.
    EXPECT_EQ (componentState (*fresh), saved);

    // Both instances now sound the same.
    auto reference = create();
    // A new instance rather than the fixture's, which has already rendered a block; exact equality
    // needs both to start from the same point.
    prepare (*reference, {sampleRate, blockSize, 2, false});
    setParameterValues (*reference, values);
    const auto expected = renderInput (*reference, 8192);
    const auto actual = renderInput (*fresh, 8192);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 8192; ++n)
            ASSERT_EQ (actual.getSample (c, n), expected.getSample (c, n)) << "sample " << n;
    destroy (fresh);
    destroy (reference);
}

// Blobs written by the x86-64 and by the i386 bundle are one format: each bundle reads both, and
// writes the same bytes for the same settings.
class GoldenState : public StateFixture, public testing::WithParamInterface<const char*>
{
};

TEST_P (GoldenState, RestoresTheBlobOfEitherArchitecture)
{
    const juce::String arch = GetParam();
    setParameterValues (*instance, goldenSettings);
    renderInput (*instance, blockSize);
    const auto saved = componentState (*instance);
    const auto file = goldenFile (arch);
    // Writes only the running architecture's blob; the other one is still read and compared, so
    // regenerating both takes a run on each.
    if (regenerating() && arch == architecture())
        ASSERT_TRUE (file.replaceWithData (saved.getData(), saved.getSize())) << file.getFullPathName();

    juce::MemoryBlock golden;
    ASSERT_TRUE (file.loadFileAsData (golden))
        << "missing " << file.getFullPathName() << " (OSTREL_REGENERATE_STATE=1 writes it)";
    // Not fatal, so the restore below is checked even when the bytes differ.
    EXPECT_EQ (saved, golden) << "this " << architecture() << " bundle writes other bytes than the " << arch << " one";

    auto fresh = create();
    ASSERT_NE (fresh, nullptr);
    prepare (*fresh, {sampleRate, blockSize, 2, false});
    setComponentState (*fresh, golden);
    expectValues (parameterValues (*fresh), goldenSettings);
    destroy (fresh);
}

// A host whose locale writes "0,25" still gets the committed bytes, which any host reads back.
TEST_F (StateFixture, CommaLocaleHostGetsTheCommittedBlob)
{
    setParameterValues (*instance, goldenSettings);
    renderInput (*instance, blockSize);
    const auto saved = Testing::underCommaLocale ([this] { return componentState (*instance); });
    juce::MemoryBlock golden;
    ASSERT_TRUE (goldenFile (architecture()).loadFileAsData (golden));
    // The explicit length keeps any zero bytes in the comparison.
    const auto bytes = [] (const juce::MemoryBlock& block)
    { return std::string (static_cast<const char*> (block.getData()), block.getSize()); };
    EXPECT_EQ (bytes (saved), bytes (golden));

    auto fresh = create();
    ASSERT_NE (fresh, nullptr);
    prepare (*fresh, {sampleRate, blockSize, 2, false});
    setComponentState (*fresh, saved);
    expectValues (parameterValues (*fresh), goldenSettings);
    destroy (fresh);
}

// Each string names a blob file and is compared with architecture(), so it has to match that
// function's spelling.
INSTANTIATE_TEST_SUITE_P (Hosted, GoldenState, testing::Values ("x86_64", "i386"),
                          [] (const testing::TestParamInfo<const char*>& info) { return std::string (info.param); });

// The host restores projects while the audio thread keeps processing.
TEST_F (StateFixture, RestoreWhileAudioIsProcessedOnAnotherThread)
{
    juce::Random random (31);
    const auto first = randomValues (random), second = randomValues (random);
    setParameterValues (*instance, first);
    renderInput (*instance, blockSize);
    const auto firstState = componentState (*instance);
    setParameterValues (*instance, second);
    renderInput (*instance, blockSize);
    const auto secondState = componentState (*instance);

    // The audio thread only records what it sees here; the expectations run on the test's thread
    // after the join.
    std::atomic<bool> stop{false}, sawNonFinite{false};
    std::atomic<int> blocks{0};
    // Nothing may return from the test between here and the join: destroying a joinable
    // std::thread terminates the program.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<double> input (2, blockSize);
            juce::MidiBuffer midi;
            for (std::uint32_t b = 0; !stop; ++b)
            {
                fillSignal (input, sampleRate, b);
                auto buffer = convert<float> (input);
                instance->processBlock (buffer, midi);
                if (firstNonFinite (buffer) != -1)
                    sawNonFinite = true;
                ++blocks;
            }
        });
    for (int i = 0; i < 40; ++i)
    {
        // Even passes load the first state, odd ones the second. The last pass is i = 39, so the
        // second state's values are expected afterwards.
        setComponentState (*instance, i % 2 == 0 ? firstState : secondState);
        TestHost::dispatch (2);
    }
    stop = true;
    audio.join();
    // Shows that audio really ran alongside the 40 restores; otherwise the non-finite check could
    // pass on next to nothing.
    EXPECT_GT (blocks.load(), 40);
    EXPECT_FALSE (sawNonFinite.load());
    expectValues (parameterValues (*instance), second);

    // Once the smoothing has settled, the restored instance sounds as one that was set up directly.
    auto reference = create();
    prepare (*reference, {sampleRate, blockSize, 2, false});
    setComponentState (*reference, secondState);
    const auto expected = renderInput (*reference, 48000);
    const auto actual = renderInput (*instance, 48000);
    double worst = 0.0;
    // Only the last 256 of 48000 samples count, 47744 to 47999. The instance carries history from
    // the blocks played before, hence a tolerance instead of equality.
    for (int c = 0; c < 2; ++c)
        for (int n = 48000 - blockSize; n < 48000; ++n)
            worst = juce::jmax (worst, (double) std::abs (actual.getSample (c, n) - expected.getSample (c, n)));
    EXPECT_LT (worst, 1.0e-3);
    destroy (reference);
}
} // namespace
