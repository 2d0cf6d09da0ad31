// libFuzzer target for the processor's state restore. For every input: start from a known state,
// restore the input, then check that nothing changed unless the input passes the blob tests, that
// every value stays in its range, that a following save gives a well-formed blob and that what is saved
// restores to itself.
#include "StateBlob.h"
#include "processor/OstrelProcessor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace
{
struct Fixture
{
    Fixture()
    {
        // A known state away from the defaults, so that a restore that resets values shows.
        juce::Random random (99);
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        processor.getStateInformation (baseline);
    }

    std::vector<float> values() const
    {
        std::vector<float> result;
        for (auto* parameter : processor.getParameters())
            result.push_back (parameter->getValue());
        return result;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    Kesk::OstrelProcessor processor;
    juce::MemoryBlock baseline;
};

Fixture* fixture = nullptr;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    std::abort();
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture = new Fixture(); // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& processor = fixture->processor;
    processor.setStateInformation (fixture->baseline.getData(), (int) fixture->baseline.getSize());
    const auto before = fixture->values();

    processor.setStateInformation (data, (int) size);
    const auto after = fixture->values();
    if (!Kesk::StateBlob::acceptable (data, size) && !sameBits (before, after))
        fail ("a blob that fails the tests changed a parameter");
    for (auto value : after)
        if (!(value >= 0.0f && value <= 1.0f))
            fail ("a parameter left its range");

    // What is saved then restores to itself. (The first save may differ from what a damaged blob set:
    // with an attribute given twice the restore uses the first, the save writes the last.)
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (!Kesk::StateBlob::wellFormed (saved))
        fail ("the following save is not a well-formed blob");
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = fixture->values();
    processor.getStateInformation (saved);
    if (!Kesk::StateBlob::wellFormed (saved))
        fail ("the save of a restored save is not a well-formed blob");
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    if (!sameBits (restored, fixture->values()))
        fail ("restoring a save of a restored save changed a parameter");
    return 0;
}
