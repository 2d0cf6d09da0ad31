#include "processor/ParameterTexts.h"

#include "processor/NumberText.h"

#include <cmath>
#include <cstdlib>

namespace Kesk
{
namespace
{
// An exponential frequency band: f = exp (v * k + c), with k = ln (fmax) - ln (fmin) and c = ln (fmin)
// as stored (k differs in its last digits from ln (fmax / fmin)).
struct FrequencyBand
{
    double fmin, fmax, k, c;
    double displayScale; // 1 for hertz, 0.001 for kilohertz
    int decimals;
    const char* unit;
};

enum BandId
{
    low,
    lowMid,
    mid,
    highMid,
    high
};

constexpr FrequencyBand frequencyBands[] = {
    {20.0, 250.0, 2.525728644308255, 2.995732273553991, 1.0, 2, " Hz"},
    {100.0, 2500.0, 3.2188758248682, 4.605170185988092, 1.0, 1, " Hz"},
    {250.0, 5000.0, 2.995732273553992, 5.521460917862246, 1.0, 1, " Hz"},
    {1000.0, 15000.0, 2.7080502011022105, 6.907755278982137, 0.001, 1, " kHz"},
    {5000.0, 33000.0, 1.8870696490323784, 8.517193191416238, 0.001, 1, " kHz"},
};

juce::String frequencyToText (BandId band, float value)
{
    const auto& b = frequencyBands[band];
    const double f = std::exp (static_cast<double> (value) * b.k + b.c);
    return formatFixedWidth (f * b.displayScale, b.decimals) + b.unit;
}

// The typed number, narrowed to float. "nan" would pass every range test below unchanged and reach
// the host as not-a-number, so it reads as 0 like any text that does not start with a number.
double readNumber (const juce::String& text)
{
    const float x = static_cast<float> (text.getDoubleValue());
    return std::isnan (x) ? 0.0 : static_cast<double> (x);
}

float textToFrequency (BandId band, const juce::String& text)
{
    const auto& b = frequencyBands[band];
    const double x = readNumber (text);
    const double f = x > b.fmax ? b.fmax : std::max (b.fmin, x);
    return static_cast<float> ((std::log (f) - b.c) / b.k);
}

juce::String decibelsToText (float value, double span, double offset)
{
    return formatFixedWidth (static_cast<double> (value) * span + offset, 2) + " dB";
}

float textToDecibels (const juce::String& text, double limit)
{
    const double x = readNumber (text);
    if (x > limit)
        return 1.0f;
    if (x < -limit)
        return 0.0f;
    return static_cast<float> ((x + limit) / (2.0 * limit));
}
} // namespace

juce::String formatFixedWidth (double x, int decimals)
{
    const double scaled = decimals == 1 ? x * 10.0 : x * 100.0;
    const int n = static_cast<int> (std::round (scaled));
    juce::String digits (std::abs (static_cast<long long> (n)));
    if (digits.length() <= decimals)
        digits = juce::String::repeatedString ("0", decimals + 1 - digits.length()) + digits;
    juce::String text = digits.dropLastCharacters (decimals) + "." + digits.getLastCharacters (decimals);
    if (n < 0)
        text = "-" + text;
    return text.substring (0, 5);
}

juce::String gainToText (float value, int) { return decibelsToText (value, 48.0, -24.0); }
juce::String bandGainToText (float value, int) { return decibelsToText (value, 36.0, -18.0); }
juce::String lowFreqToText (float value, int) { return frequencyToText (low, value); }
juce::String lowMidFreqToText (float value, int) { return frequencyToText (lowMid, value); }
juce::String midFreqToText (float value, int) { return frequencyToText (mid, value); }
juce::String highMidFreqToText (float value, int) { return frequencyToText (highMid, value); }
juce::String highFreqToText (float value, int) { return frequencyToText (high, value); }

juce::String percentToText (float value, int)
{
    // General format with 6 significant digits, "." whatever the host's locale.
    return formatGeneral (static_cast<double> (value) * 100.0) + " %";
}

juce::String modeToText (float value, int)
{
    const double v = value;
    if (v == 0.0)
        return "Mid";
    if (v == 0.5)
        return "Stereo";
    if (v == 1.0)
        return "Side";
    return formatFixedWidth (v, 2);
}

float textToGain (const juce::String& text) { return textToDecibels (text, 24.0); }
float textToBandGain (const juce::String& text) { return textToDecibels (text, 18.0); }
float textToLowFreq (const juce::String& text) { return textToFrequency (low, text); }
float textToLowMidFreq (const juce::String& text) { return textToFrequency (lowMid, text); }
float textToMidFreq (const juce::String& text) { return textToFrequency (mid, text); }
float textToHighMidFreq (const juce::String& text) { return textToFrequency (highMid, text); }
float textToHighFreq (const juce::String& text) { return textToFrequency (high, text); }

float textToPercent (const juce::String& text)
{
    const double x = readNumber (text);
    if (x > 100.0)
        return 1.0f;
    if (x < 0.0)
        return 0.0f;
    return static_cast<float> (x * 0.01);
}
} // namespace Kesk
