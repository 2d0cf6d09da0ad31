// libFuzzer target for the processor's state restore: every input goes through the checks that every
// restore must pass (StateBlob::checkRestore), from a known state away from the defaults.
#include "StateBlob.h"
#include "processor/OstrelProcessor.h"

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

    juce::ScopedJuceInitialiser_GUI framework;
    Kesk::OstrelProcessor processor;
    juce::MemoryBlock baseline;
};

Fixture* fixture = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture = new Fixture(); // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (const char* failure = Kesk::StateBlob::checkRestore (fixture->processor, fixture->baseline, data, size))
    {
        std::fprintf (stderr, "state fuzzer: %s\n", failure);
        std::abort();
    }
    return 0;
}
