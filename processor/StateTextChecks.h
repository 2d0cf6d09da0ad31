#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Kesk
{
// What the restore checks in a state blob's text before the framework reads it. The framework's XML and
// number readers misbehave on some damaged text (reads past the end, endless loops, integer overflow),
// so only the forms that state blobs are written in reach them.

// Whether [text, end) is XML of the subset that state blobs use: UTF-8 without overlong forms, surrogates
// or code points beyond U+10FFFF; an optional declaration (after optional whitespace); elements with
// attributes, nested at most maxStateXmlDepth deep, whose content is only elements, whitespace and
// comments; attribute values whose '&' starts one of the five predefined entities or a complete numeric
// character reference of a character from 1 to 0x10FFFF that is not a surrogate; whitespace and comments
// around the root element.
bool isStateXml (const char* text, const char* end);

constexpr int maxStateXmlDepth = 16;

// Whether the framework reads the text as a finite number without overflowing: its exponent, if any, has
// at most maxValueExponentDigits digits, and the number it reads is finite. Texts that are no number at all
// (the framework reads 0 from them) pass.
bool isReadableValueText (const juce::String& text);

constexpr int maxValueExponentDigits = 4;

// Drops every "value" of a child of `state` whose first "value" is a text that isReadableValueText refuses,
// so that the parameter restores as one without a value. The framework reads only the first of several
// "value"s; the others are dropped so that a following save writes the one that was read.
void dropUnreadableValues (juce::ValueTree& state);
} // namespace Kesk
