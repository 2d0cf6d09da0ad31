#include "processor/ParameterTexts.h"

#include "dsp/ParameterRanges.h"
#include "processor/NumberText.h"

#include <cmath>
#include <cstdlib>

namespace Kesk
{
namespace
{
// How a band's frequency is shown; its range is the band's entry in bandFrequencyRanges.
struct FrequencyText
{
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

constexpr FrequencyText frequencyTexts[numBands] = {
    {1.0, 2, " Hz"}, {1.0, 1, " Hz"}, {1.0, 1, " Hz"}, {0.001, 1, " kHz"}, {0.001, 1, " kHz"},
};

// An exponential frequency band: f = exp (v * k + c), with k = ln (fmax) - ln (fmin) and c = ln (fmin)
// (k differs in its last digits from ln (fmax / fmin)).
struct FrequencyBand
{
    double fmin, fmax, k, c;
};

FrequencyBand frequencyBand (BandId band)
{
    const FrequencyRange& range = bandFrequencyRanges[band];
    const double c = std::log (range.minFrequency);
    return {range.minFrequency, range.maxFrequency, std::log (range.maxFrequency) - c, c};
}

juce::String frequencyToText (BandId band, float value)
{
    const FrequencyBand b = frequencyBand (band);
    const FrequencyText& t = frequencyTexts[band];
    const double f = std::exp (static_cast<double> (value) * b.k + b.c);
    return formatFixedWidth (f * t.displayScale, t.decimals) + t.unit;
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
    const FrequencyBand b = frequencyBand (band);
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

juce::String gainToText (float value, int) { return decibelsToText (value, 2.0 * gainSpan, -gainSpan); }
juce::String bandGainToText (float value, int) { return decibelsToText (value, 2.0 * bandGainSpan, -bandGainSpan); }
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

float textToGain (const juce::String& text) { return textToDecibels (text, gainSpan); }
float textToBandGain (const juce::String& text) { return textToDecibels (text, bandGainSpan); }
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
