#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace Kesk::StateBlob
{
// The tests a state blob must pass before the processor may restore it: more than 8 bytes, the magic
// "VC2!", a positive little-endian length, then XML (cut to the data and to its first zero byte) whose
// root tag is "OK" in any letter case. Text that the framework's XML reader cannot take safely is not
// XML to the processor: invalid UTF-8, or a processing instruction anywhere but a leading declaration.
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
    if (!juce::CharPointer_UTF8::isValidString (text, (int) textLength))
        return false;
    const std::string body (text, textLength);
    const auto first = body.find_first_not_of (" \t\n\v\f\r");
    auto rest = std::string::size_type (0);
    if (first != std::string::npos && body.compare (first, 2, "<?") == 0)
    {
        const auto declarationEnd = body.find ("?>", first + 2);
        if (declarationEnd == std::string::npos)
            return false;
        rest = declarationEnd + 2;
    }
    if (body.find ("<?", rest) != std::string::npos)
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
} // namespace Kesk::StateBlob
