#include "processor/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Kesk
{
namespace
{
// std::to_chars never consults a locale and converts exactly, as printf does in the "C" locale.
std::string toChars (double x, std::chars_format format, int precision)
{
    char buffer[512]; // the longest fixed text of a double with 20 decimals, with room to spare
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), x, format, precision);
    if (result.ec != std::errc())
        return {};
    return std::string (buffer, result.ptr);
}

// Decimals the value tree writes a non-integer below 1e6 with: 16 significant digits.
struct DecimalsBelow
{
    double magnitudeBelow;
    int decimals;
};

constexpr DecimalsBelow treeDecimals[] = {
    {1.0e-4, 20}, {1.0e-3, 19}, {1.0e-2, 18}, {1.0e-1, 17}, {1.0, 16},   {1.0e1, 15},
    {1.0e2, 14},  {1.0e3, 13},  {1.0e4, 12},  {1.0e5, 11},  {1.0e6, 10},
};

// Drops the zeros that end the fraction, keeping one digit after the point, and in exponent form the
// exponent's "+" and leading zeros, or the whole exponent when it is zero: "2.500e-06" gives "2.5e-6".
std::string shortened (const std::string& text)
{
    const auto e = text.find ('e');
    std::string mantissa = text.substr (0, e);
    if (mantissa.find ('.') != std::string::npos)
    {
        auto last = mantissa.find_last_not_of ('0');
        if (mantissa[last] == '.')
            ++last;
        mantissa.erase (last + 1);
    }
    if (e == std::string::npos)
        return mantissa;

    std::string exponent = text.substr (e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
        exponent.erase (0, 1);
    exponent.erase (0, exponent.find_first_not_of ('0'));
    if (exponent.empty())
        return mantissa;
    return mantissa + "e" + (negative ? "-" : "") + exponent;
}
} // namespace

juce::String formatGeneral (double x, int significantDigits)
{
    return juce::String (toChars (x, std::chars_format::general, significantDigits));
}

juce::String formatTreeNumber (double x)
{
    const double magnitude = std::abs (x);
    if (!std::isfinite (x))
        return juce::String (toChars (x, std::chars_format::general, 0));
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return juce::String (shortened (toChars (x, std::chars_format::scientific, 15)));
    if (x == std::trunc (x))
        return juce::String (toChars (x, std::chars_format::fixed, 1));
    int decimals = 10;
    for (const auto& row : treeDecimals)
        if (magnitude < row.magnitudeBelow)
        {
            decimals = row.decimals;
            break;
        }
    return juce::String (shortened (toChars (x, std::chars_format::fixed, decimals)));
}

void writeNumbersAsText (juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);
        if (value.isDouble())
            tree.setProperty (name, formatTreeNumber (static_cast<double> (value)), nullptr);
    }
    for (auto child : tree)
        writeNumbersAsText (child);
}
} // namespace Kesk
