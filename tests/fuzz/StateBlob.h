#pragma once

#include "processor/StateTextChecks.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Kesk::StateBlob
{
// The tests a state blob must pass before the processor may restore it: more than 8 bytes, the magic
// "VC2!", a positive little-endian length, then XML (cut to the data and to its first zero byte) of the
// subset that blobs are written in, whose root tag is "OK" in any letter case.
inline bool acceptable (const void* data, size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (size <= 8 || std::memcmp (bytes, "VC2!", 4) != 0)
        return false;
    const auto length = (std::int32_t) ((std::uint32_t) bytes[4] | ((std::uint32_t) bytes[5] << 8) |
                                        ((std::uint32_t) bytes[6] << 16) | ((std::uint32_t) bytes[7] << 24));
    if (length <= 0)
        return false;
    const auto available = juce::jmin ((size_t) length, size - 8);
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    const auto textLength = (size_t) (std::find (text, text + available, '\0') - text);
    if (!Kesk::isStateXml (text, text + textLength))
        return false;
    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) textLength));
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("OK");
}

// A blob as the processor writes it: acceptable, with its length field equal to its size minus 9 and a
// zero byte at the end.
inline bool wellFormed (const juce::MemoryBlock& blob)
{
    const auto size = blob.getSize();
    if (size < 9 || !acceptable (blob.getData(), size))
        return false;
    const auto* bytes = static_cast<const std::uint8_t*> (blob.getData());
    const auto length =
        (size_t) bytes[4] | ((size_t) bytes[5] << 8) | ((size_t) bytes[6] << 16) | ((size_t) bytes[7] << 24);
    return length == size - 9 && bytes[size - 1] == 0;
}

// What every restore must keep, whatever the data: restores `baseline`, then `data`; nothing changes
// unless the data is acceptable; every value stays finite and in range; a following save is a well-formed
// blob, and what is saved restores to itself. (The first save may differ from what a damaged blob set:
// with an attribute given twice the restore uses the first.) Returns what failed, or nullptr.
inline const char* checkRestore (juce::AudioProcessor& processor, const juce::MemoryBlock& baseline, const void* data,
                                 size_t size)
{
    const auto values = [&processor]
    {
        std::vector<float> result;
        for (auto* parameter : processor.getParameters())
            result.push_back (parameter->getValue());
        return result;
    };
    const auto sameBits = [] (const std::vector<float>& a, const std::vector<float>& b)
    { return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0; };

    processor.setStateInformation (baseline.getData(), (int) baseline.getSize());
    const auto before = values();
    processor.setStateInformation (data, (int) size);
    const auto after = values();
    if (!acceptable (data, size) && !sameBits (before, after))
        return "a blob that fails the tests changed a parameter";
    for (auto value : after)
        if (!(value >= 0.0f && value <= 1.0f))
            return "a parameter left its range";

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (!wellFormed (saved))
        return "the following save is not a well-formed blob";
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = values();
    processor.getStateInformation (saved);
    if (!wellFormed (saved))
        return "the save of a restored save is not a well-formed blob";
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    if (!sameBits (restored, values()))
        return "restoring a save of a restored save changed a parameter";
    return nullptr;
}
} // namespace Kesk::StateBlob
