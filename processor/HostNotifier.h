#pragma once

#include "processor/ParameterIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace Kesk
{
// Announces parameter values to the host once more, from the message thread and each as one
// complete gesture. The framework's VST3 client passes a value to the host at once only when the
// change is made on its message thread and not while it is itself applying a change from the host;
// otherwise the host's own controls keep the old value. A change made anywhere else is marked here
// (lock-free, no allocation) and announced at the next tick of a message-thread timer.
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
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free, "marks are made on the audio thread");

    std::atomic<std::uint32_t> pending[numWords]{};
    juce::AudioProcessorParameter* parameters[maxParameters]{};

    JUCE_DECLARE_NON_COPYABLE (HostNotifier)
};
} // namespace Kesk
