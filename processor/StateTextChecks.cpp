/*
 * Guards the framework's readers: one part judges raw state text before it is parsed, another
 * cleans the tree that parsing gives. For the raw text, a strict UTF-8 pass runs first, then a
 * recursive-descent reader moves a single cursor forward through the grammar and stops at the
 * first mismatch, building nothing. For the tree, each direct child's "value" is tested as number
 * text and then kept, reduced to one, or removed. The two parts share no state.
 */
#include "processor/StateTextChecks.h"

#include <cmath>
#include <cstring>

namespace Kesk
{
namespace
{
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isNameStart (char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool isNameChar (char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

int hexValue (char c)
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks the text once along the accepted grammar; every step fails on anything outside it. The whole
// text is valid UTF-8 before it starts, so bytes of multi-byte characters never meet ASCII delimiters.
class SubsetReader
{
public:
    SubsetReader (const char* start, const char* stop)
        : p (start)
        , end (stop)
    {
    }

    // Nothing may follow the root element except whitespace and comments, so a second root or a
    // zero byte inside the range fails. Empty text fails too, because element() finds no '<'.
    bool document()
    {
        skipSpace();
        if (startsWith ("<?xml") && !declaration())
            return false;
        return misc() && element (1) && misc() && p == end;
    }

private:
    // Looks ahead without moving the cursor. The remaining length is compared first, so the text
    // needs no terminator and memcmp stays before `end`.
    bool startsWith (const char* s) const
    {
        const auto n = std::strlen (s);
        return static_cast<size_t> (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    // The result says whether any whitespace was consumed, which callers need where a separator is
    // mandatory.
    bool skipSpace()
    {
        const char* start = p;
        while (p != end && isSpace (*p))
            ++p;
        return p != start;
    }

    bool expect (char c)
    {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }

    // On success the name is the range from `start` to the cursor; callers must take its length
    // before moving on.
    bool name (const char*& start)
    {
        start = p;
        if (p == end || !isNameStart (*p))
            return false;
        while (p != end && isNameChar (*p))
            ++p;
        return true;
    }

    // "<?xml", then pseudo-attributes whose values hold only name characters, then "?>".
    bool declaration()
    {
        p += 5;
        // Refuses a longer name that merely begins with the same five characters, such as
        // "<?xmlfoo".
        if (p == end || !(isSpace (*p) || startsWith ("?>")))
            return false;
        for (;;)
        {
            // Whitespace is optional before "?>" but required before each pseudo-attribute, so the
            // result is kept until it is known which of them follows.
            const bool spaced = skipSpace();
            if (startsWith ("?>"))
            {
                p += 2;
                return true;
            }
            const char* start;
            if (!spaced || !name (start))
                return false;
            skipSpace();
            if (!expect ('='))
                return false;
            skipSpace();
            if (p == end || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            while (p != end && isNameChar (*p))
                ++p;
            if (!expect (quote))
                return false;
        }
    }

    // "<!--" up to the first "-->", as the framework reads it.
    bool comment()
    {
        // The opening four characters are passed first, so their dashes cannot count towards the
        // end mark: "<!-->" is still an open comment.
        p += 4;
        for (; end - p >= 3; ++p)
            if (p[0] == '-' && p[1] == '-' && p[2] == '>')
            {
                p += 3;
                return true;
            }
        return false;
    }

    // Whitespace and comments.
    bool misc()
    {
        for (;;)
        {
            skipSpace();
            if (!startsWith ("<!--"))
                return true;
            if (!comment())
                return false;
        }
    }

    bool reference()
    {
        ++p;
        for (const char* entity : {"amp;", "lt;", "gt;", "quot;", "apos;"})
            if (startsWith (entity))
            {
                p += std::strlen (entity);
                return true;
            }
        if (!expect ('#'))
            return false;
        const bool hex = p != end && *p == 'x';
        if (hex)
            ++p;
        // The framework's reader takes at most 8 hexadecimal or 12 decimal digits.
        const int maxDigits = hex ? 8 : 12;
        // Twelve decimal digits can exceed 32 bits but fit easily in a long long, so the sum
        // cannot overflow before the range test. Leading zeros count towards the digit limit.
        long long code = 0;
        int digits = 0;
        for (; p != end && *p != ';'; ++p)
        {
            const int digit = hex ? hexValue (*p) : (isDigit (*p) ? *p - '0' : -1);
            if (digit < 0 || ++digits > maxDigits)
                return false;
            code = code * (hex ? 16 : 10) + digit;
        }
        if (digits == 0 || !expect (';'))
            return false;
        // "&#x41;" gives 4 * 16 + 1 = 65 and passes; "&#xD800;" gives 55296, a surrogate, and
        // fails.
        return code >= 1 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }

    bool attributeValue()
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        // Only the quote that opened the value closes it; the other kind is ordinary content.
        while (p != end && *p != quote)
        {
            // Unsigned, because where char is signed the bytes of multi-byte characters would be
            // negative and fail the control character test.
            const auto c = static_cast<unsigned char> (*p);
            if (c == '<' || (c < 0x20 && !isSpace (*p)))
                return false;
            if (c == '&')
            {
                if (!reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
        return expect (quote);
    }

    // Reads one element and, by recursion, its children. The root has depth 1, and the depth limit
    // also bounds the stack used on deeply nested text.
    bool element (int depth)
    {
        const char* tag;
        if (depth > maxStateXmlDepth || !expect ('<') || !name (tag))
            return false;
        const auto tagLength = static_cast<size_t> (p - tag);
        for (;;)
        {
            const bool spaced = skipSpace();
            if (startsWith ("/>"))
            {
                p += 2;
                return true;
            }
            if (p != end && *p == '>')
            {
                ++p;
                break;
            }
            const char* attribute;
            if (!spaced || !name (attribute))
                return false;
            skipSpace();
            if (!expect ('='))
                return false;
            skipSpace();
            if (!attributeValue())
                return false;
        }
        // Each pass consumes something or returns. Character data falls through to element(),
        // which fails for lack of a '<', as does text that ends before the closing tag.
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                if (!comment())
                    return false;
            }
            else if (startsWith ("</"))
            {
                p += 2;
                const char* closing;
                // Lengths are compared before bytes, so "<a></ab>" fails at 2 against 1.
                if (!name (closing) || static_cast<size_t> (p - closing) != tagLength ||
                    std::memcmp (closing, tag, tagLength) != 0)
                    return false;
                skipSpace();
                return expect ('>');
            }
            else if (!element (depth + 1))
            {
                return false;
            }
        }
    }

    const char* p;
    const char* const end;
};
} // namespace

// Well-formed UTF-8 in the strict sense: no overlong forms, no surrogates, nothing beyond U+10FFFF. The
// framework's own check lets those through, its reader keeps them, and the next save would write text
// that no restore accepts.
static bool isStrictUtf8 (const char* text, const char* end)
{
    const auto* p = reinterpret_cast<const unsigned char*> (text);
    const auto* const stop = reinterpret_cast<const unsigned char*> (end);
    while (p != stop)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;
        // The narrowed second-byte ranges exclude the bad forms: E0 9F BF would be U+07FF, which
        // fits in two bytes, ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000.
        int extra = 0;
        unsigned low = 0x80, high = 0xbf; // the allowed range of the byte after the lead
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        }
        else
            return false;
        // The length test must come first: it ensures that the second byte exists before it is
        // read.
        if (stop - p < extra || *p < low || *p > high)
            return false;
        // Steps over the byte just checked, leaving `extra` - 1 plain continuation bytes to test.
        for (++p; --extra > 0; ++p)
            if ((*p & 0xc0) != 0x80)
                return false;
    }
    return true;
}

bool isStateXml (const char* text, const char* end)
{
    if (!isStrictUtf8 (text, end))
        return false;
    return SubsetReader (text, end).document();
}

bool isReadableValueText (const juce::String& text)
{
    // The framework's number reader: whitespace, a sign, "nan" or "inf", or digits with one point, then
    // an exponent. Its exponent accumulates in an int without a bound.
    auto c = text.getCharPointer().findEndOfWhitespace();
    if (*c == '-' || *c == '+')
        ++c;
    bool digits = false, point = false;
    for (;; ++c)
    {
        if (c.isDigit())
            digits = true;
        else if (*c == '.' && !point)
            point = true;
        else
            break;
    }
    // An exponent counts only after a digit, so "e99999" is no number and is not refused for its
    // length.
    if (digits && (*c == 'e' || *c == 'E'))
    {
        ++c;
        if (*c == '-' || *c == '+')
            ++c;
        int exponentDigits = 0;
        for (; c.isDigit(); ++c)
            if (++exponentDigits > maxValueExponentDigits)
                return false;
    }
    // Converted only now that the exponent's length is bounded. "1e00005" was refused above for
    // its five digits; "nan" and "inf" get this far and fail here.
    return std::isfinite (text.getDoubleValue());
}

void dropUnreadableValues (juce::ValueTree& state)
{
    static const juce::Identifier valueProperty ("value");
    for (auto child : state)
    {
        // Counted by index, since a lookup by name cannot reveal duplicates.
        int count = 0;
        for (int i = 0; i < child.getNumProperties(); ++i)
            count += child.getPropertyName (i) == valueProperty ? 1 : 0;
        if (count == 0)
            continue;
        // Copied before the removal below, which would otherwise lose the value to be put back.
        const juce::var first = child.getProperty (valueProperty);
        const bool readable = !first.isString() || isReadableValueText (first.toString());
        if (readable && count == 1)
            continue;
        // Each call removes one property, hence the loop. With "0.3" and "0.7" both go, and "0.3"
        // is then set again.
        while (child.hasProperty (valueProperty))
            child.removeProperty (valueProperty, nullptr);
        if (readable)
            child.setProperty (valueProperty, first, nullptr);
    }
}
} // namespace Kesk
