#pragma once

#include "TestHost.h"

#include <atomic>

namespace Kesk::TestHost
{
// Counts the host-side gestures of every hosted parameter, by its index; the plug-in may call from
// any of its threads.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioPluginInstance& plugin);
    ~GestureCounter() override;

    int begun (int index) const { return begins[index].load(); }
    int ended (int index) const { return ends[index].load(); }
    void reset();

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;

    static constexpr int maxParameters = 64;
    juce::AudioPluginInstance& plugin;
    std::atomic<int> begins[maxParameters]{}, ends[maxParameters]{};
};

// Dispatches until the host-side values are those of factory program `program` (at most 3 s), and a
// little longer for late announcements.
void waitForProgramOnTheHost (juce::AudioPluginInstance& plugin, int program);

// The host-side value of every parameter is the one `program` sets; every parameter whose value
// differs from `previousProgram`'s went through at least one complete gesture, and no gesture stays
// open.
void expectProgramOnTheHost (juce::AudioPluginInstance& plugin, const GestureCounter& gestures, int program,
                             int previousProgram);
} // namespace Kesk::TestHost
