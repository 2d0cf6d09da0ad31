#include "processor/HostNotifier.h"

namespace Kesk
{
HostNotifier::HostNotifier() { startTimer (intervalMilliseconds); }

HostNotifier::~HostNotifier() { stopTimer(); }

void HostNotifier::setParameter (int index, juce::AudioProcessorParameter* parameter)
{
    if (juce::isPositiveAndBelow (index, maxParameters))
        parameters[index] = parameter;
}

void HostNotifier::markChanged (int index) noexcept
{
    if (juce::isPositiveAndBelow (index, maxParameters))
        pending[index / bitsPerWord].fetch_or (std::uint32_t{1} << (index % bitsPerWord), std::memory_order_release);
}

void HostNotifier::announcePending()
{
    for (int word = 0; word < numWords; ++word)
    {
        if (pending[word].load (std::memory_order_relaxed) == 0)
            continue;
        // Taken before the values are read: a mark made meanwhile stays for the next tick.
        const auto marks = pending[word].exchange (0, std::memory_order_acquire);
        for (int bit = 0; bit < bitsPerWord; ++bit)
        {
            if ((marks >> bit & 1u) == 0)
                continue;
            const int index = word * bitsPerWord + bit;
            auto* parameter = parameters[index];
            if (parameter == nullptr)
                continue;
            // Only the listeners hear the value again: setting it would overwrite a newer one.
            const float value = parameter->getValue();
            parameter->beginChangeGesture();
            parameter->sendValueChangedMessageToListeners (value);
            parameter->endChangeGesture();
            // Moved by another thread meanwhile: the host may now hold the older value.
            if (parameter->getValue() != value)
                markChanged (index);
        }
    }
}

void HostNotifier::timerCallback() { announcePending(); }
} // namespace Kesk
