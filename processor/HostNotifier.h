#pragma once

#include "dsp/ParameterIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace Kesk
{
// Announces parameter values to the host once more, from the message thread, each as one complete
// gesture. The framework's VST3 client hands a change to the host's component handler only when it is
// made on the framework's message thread, outside the client's own handling of a host change; from any
// other thread it leaves as an output parameter change of the next block, which hosts pass to the edit
// controller but not to their own controls. On Linux that message thread is the plug-in's own until an
// editor brings the host's run loop, so a program the host picks arrives on another thread. Marks are
// made from any thread (lock-free, no allocation); a message-thread timer announces them.
class HostNotifier : private juce::Timer
{
public:
    HostNotifier();
    ~HostNotifier() override;

    // While the parameters are registered: the parameter announced for `index`.
    void setParameter (int index, juce::AudioProcessorParameter* parameter);

    // Any thread: announce parameter `index` at the next tick. Marks made before a tick are announced
    // once, with the value the parameter has then.
    void markChanged (int index) noexcept;

    // Message thread: announces every marked parameter now (each tick of the timer calls it).
    void announcePending();

    static constexpr int intervalMilliseconds = 20;

private:
    void timerCallback() override;

    static constexpr int bitsPerWord = 32;
    static constexpr int numWords = (maxParameters + bitsPerWord - 1) / bitsPerWord;
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free, "marks may be made on the audio thread");

    std::atomic<std::uint32_t> pending[numWords]{};
    juce::AudioProcessorParameter* parameters[maxParameters]{};

    JUCE_DECLARE_NON_COPYABLE (HostNotifier)
};
} // namespace Kesk
