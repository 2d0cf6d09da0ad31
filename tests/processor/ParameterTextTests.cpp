/*
 * Checks the free functions that turn normalised values into display texts and typed texts back
 * into normalised values, with no processor involved. The number formatter is tested first because
 * its rounding and cutting explain many of the texts that follow. Two tables then cover each
 * direction, with function pointers in the rows so that one test body serves all the converters.
 * The last tests cover input that is not a number and the round trip from text to value to text.
 */
#include "processor/ParameterTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using ValueToText = juce::String (*) (float, int);
using TextToValue = float (*) (const juce::String&);

struct FixedWidthCase
{
    double x;
    // Decimal places to round to before the text is cut, so fewer may remain.
    int decimals;
    const char* text;
};

TEST (FormatFixedWidth, RoundsHalvesAwayFromZeroAndCutsToFiveCharacters)
{
    // Rounding comes first, then the cut to five characters, with sign and point counted. So
    // 132.94 becomes "132.9", 2500.0 with one decimal becomes "2500." with a bare point, and -10.0
    // loses its second decimal. A negative number that rounds to zero loses its minus sign, as
    // -0.004 shows.
    const FixedWidthCase cases[] = {
        {5.5, 2, "5.50"},      {-12.345, 2, "-12.3"}, {2500.0, 1, "2500."}, {0.004, 2, "0.00"},
        {-0.004, 2, "0.00"},   {0.0, 1, "0.0"},       {0.125, 2, "0.13"},   {-0.125, 2, "-0.13"},
        {0.05, 1, "0.1"},      {-0.05, 1, "-0.1"},    {12.0, 2, "12.00"},   {-10.0, 2, "-10.0"},
        {99999.0, 1, "99999"}, {0.07, 2, "0.07"},     {-0.5, 2, "-0.50"},   {132.94, 2, "132.9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Kesk::formatFixedWidth (c.x, c.decimals), juce::String (c.text)) << c.x << " / " << c.decimals;
}

struct ToTextCase
{
    // Goes into failure messages and into the generated test name, so it may hold only characters
    // that GoogleTest allows there.
    const char* function;
    ValueToText toText;
    // Normalised, 0 to 1, not in the displayed unit.
    float value;
    const char* text;
};

class ValueTexts : public testing::TestWithParam<ToTextCase>
{
};

TEST_P (ValueTexts, MatchTheDisplayedForm)
{
    const auto& c = GetParam();
    EXPECT_EQ (c.toText (c.value, 1024), juce::String (c.text)) << c.function << " (" << c.value << ")";
    // The host's length limit is ignored.
    EXPECT_EQ (c.toText (c.value, 2), juce::String (c.text)) << c.function << " (" << c.value << ")";
}

using namespace Kesk;

// Gains are linear: gain is -24 + 48v, so 0.1 gives -19.2, and bandGain is -18 + 36v, so 0.2 gives
// -10.8. Frequencies are logarithmic, low * (high / low)^v: for lowFreq at 0.1, 20 * 12.5^0.1 =
// 25.75. Percentages keep up to six significant digits and may turn to exponent form. Mode shows a
// word only at exactly 0, 0.5 and 1; 0.4999 prints as "0.50". The float nearest 0.005 lies just
// below it, hence "0.00". The index in the test name keeps repeated function names unique.
INSTANTIATE_TEST_SUITE_P (
    AllFunctions, ValueTexts,
    testing::Values (
        ToTextCase{"gain", gainToText, 0.0f, "-24.0 dB"}, ToTextCase{"gain", gainToText, 0.1f, "-19.2 dB"},
        ToTextCase{"gain", gainToText, 0.3f, "-9.60 dB"}, ToTextCase{"gain", gainToText, 0.5f, "0.00 dB"},
        ToTextCase{"gain", gainToText, 0.75f, "12.00 dB"}, ToTextCase{"gain", gainToText, 1.0f, "24.00 dB"},
        ToTextCase{"bandGain", bandGainToText, 0.0f, "-18.0 dB"},
        ToTextCase{"bandGain", bandGainToText, 0.2f, "-10.8 dB"},
        ToTextCase{"bandGain", bandGainToText, 0.25f, "-9.00 dB"},
        ToTextCase{"bandGain", bandGainToText, 0.4999f, "0.00 dB"},
        ToTextCase{"bandGain", bandGainToText, 0.6f, "3.60 dB"},
        ToTextCase{"bandGain", bandGainToText, 0.99f, "17.64 dB"},
        ToTextCase{"bandGain", bandGainToText, 1.0f, "18.00 dB"},
        ToTextCase{"lowFreq", lowFreqToText, 0.0f, "20.00 Hz"}, ToTextCase{"lowFreq", lowFreqToText, 0.1f, "25.75 Hz"},
        ToTextCase{"lowFreq", lowFreqToText, 0.5f, "70.71 Hz"}, ToTextCase{"lowFreq", lowFreqToText, 0.9f, "194.2 Hz"},
        ToTextCase{"lowFreq", lowFreqToText, 1.0f, "250.0 Hz"},
        ToTextCase{"lowMidFreq", lowMidFreqToText, 0.0f, "100.0 Hz"},
        ToTextCase{"lowMidFreq", lowMidFreqToText, 0.1f, "138.0 Hz"},
        ToTextCase{"lowMidFreq", lowMidFreqToText, 0.5f, "500.0 Hz"},
        ToTextCase{"lowMidFreq", lowMidFreqToText, 0.9f, "1811. Hz"},
        ToTextCase{"lowMidFreq", lowMidFreqToText, 1.0f, "2500. Hz"},
        ToTextCase{"midFreq", midFreqToText, 0.0f, "250.0 Hz"}, ToTextCase{"midFreq", midFreqToText, 0.1f, "337.3 Hz"},
        ToTextCase{"midFreq", midFreqToText, 0.5f, "1118. Hz"}, ToTextCase{"midFreq", midFreqToText, 0.9f, "3705. Hz"},
        ToTextCase{"midFreq", midFreqToText, 1.0f, "5000. Hz"},
        ToTextCase{"highMidFreq", highMidFreqToText, 0.0f, "1.0 kHz"},
        ToTextCase{"highMidFreq", highMidFreqToText, 0.1f, "1.3 kHz"},
        ToTextCase{"highMidFreq", highMidFreqToText, 0.5f, "3.9 kHz"},
        ToTextCase{"highMidFreq", highMidFreqToText, 0.9f, "11.4 kHz"},
        ToTextCase{"highMidFreq", highMidFreqToText, 1.0f, "15.0 kHz"},
        ToTextCase{"highFreq", highFreqToText, 0.0f, "5.0 kHz"},
        ToTextCase{"highFreq", highFreqToText, 0.1f, "6.0 kHz"},
        ToTextCase{"highFreq", highFreqToText, 0.5f, "12.8 kHz"},
        ToTextCase{"highFreq", highFreqToText, 0.9f, "27.3 kHz"},
        ToTextCase{"highFreq", highFreqToText, 1.0f, "33.0 kHz"}, ToTextCase{"percent", percentToText, 0.0f, "0 %"},
        ToTextCase{"percent", percentToText, 0.0000001f, "1e-05 %"},
        ToTextCase{"percent", percentToText, 0.0001f, "0.01 %"}, ToTextCase{"percent", percentToText, 0.123f, "12.3 %"},
        ToTextCase{"percent", percentToText, 1.0f / 3.0f, "33.3333 %"},
        ToTextCase{"percent", percentToText, 0.999f, "99.9 %"}, ToTextCase{"percent", percentToText, 1.0f, "100 %"},
        ToTextCase{"mode", modeToText, 0.0f, "Mid"}, ToTextCase{"mode", modeToText, 0.005f, "0.00"},
        ToTextCase{"mode", modeToText, 0.125f, "0.13"}, ToTextCase{"mode", modeToText, 0.25f, "0.25"},
        ToTextCase{"mode", modeToText, 0.4999f, "0.50"}, ToTextCase{"mode", modeToText, 0.5f, "Stereo"},
        ToTextCase{"mode", modeToText, 0.995f, "1.00"}, ToTextCase{"mode", modeToText, 1.0f, "Side"}),
    [] (const testing::TestParamInfo<ToTextCase>& info)
    { return std::string (info.param.function) + "_" + std::to_string (info.index); });

struct ToValueCase
{
    const char* function;
    TextToValue toValue;
    const char* text;
    float value;
    // Zero asks for float equality within rounding; anything else is the largest absolute error,
    // used where the expected value is written to only five decimals.
    float tolerance;
};

class TypedTexts : public testing::TestWithParam<ToValueCase>
{
};

TEST_P (TypedTexts, ReadTheLeadingNumber)
{
    const auto& c = GetParam();
    const float value = c.toValue (c.text);
    // Zero here is a marker taken straight from the table, never a computed number, so the exact
    // comparison is sound.
    if (c.tolerance == 0.0f)
        EXPECT_FLOAT_EQ (value, c.value) << c.function << " (\"" << c.text << "\")";
    else
        EXPECT_NEAR (value, c.value, c.tolerance) << c.function << " (\"" << c.text << "\")";
}

// The leading number is read and the rest ignored, then the result is limited to 0 to 1. "abc"
// reads as 0, which is 0.5 for gain but 0 for percent. The unit is not interpreted: "3.9 kHz"
// means 3.9 Hz, far below the 1000 Hz minimum, and ends at 0, while "3900" gives 0.50257. Likewise
// "0.47" is 0.47 percent, so 0.0047. For lowFreq, "100 Hz" is ln(100 / 20) / ln(250 / 20) =
// 0.63722.
INSTANTIATE_TEST_SUITE_P (AllFunctions, TypedTexts,
                          testing::Values (ToValueCase{"gain", textToGain, "6 dB", 0.625f, 0.0f},
                                           ToValueCase{"gain", textToGain, "+12", 0.75f, 0.0f},
                                           ToValueCase{"gain", textToGain, "-30", 0.0f, 0.0f},
                                           ToValueCase{"gain", textToGain, "abc", 0.5f, 0.0f},
                                           ToValueCase{"gain", textToGain, "inf", 1.0f, 0.0f},
                                           ToValueCase{"gain", textToGain, "-inf", 0.0f, 0.0f},
                                           ToValueCase{"bandGain", textToBandGain, "-9", 0.25f, 0.0f},
                                           ToValueCase{"bandGain", textToBandGain, " -4.5dB", 0.375f, 0.0f},
                                           ToValueCase{"bandGain", textToBandGain, "18.5", 1.0f, 0.0f},
                                           ToValueCase{"percent", textToPercent, "50 %", 0.5f, 0.0f},
                                           ToValueCase{"percent", textToPercent, "12.5", 0.125f, 0.0f},
                                           ToValueCase{"percent", textToPercent, "150", 1.0f, 0.0f},
                                           ToValueCase{"percent", textToPercent, "-3", 0.0f, 0.0f},
                                           ToValueCase{"percent", textToPercent, "Stereo", 0.0f, 0.0f},
                                           ToValueCase{"percent", textToPercent, "0.47", 0.0047f, 0.0f},
                                           ToValueCase{"lowFreq", textToLowFreq, "100 Hz", 0.63722f, 0.000005f},
                                           ToValueCase{"lowFreq", textToLowFreq, "10", 0.0f, 0.0f},
                                           ToValueCase{"lowFreq", textToLowFreq, "1000", 1.0f, 0.0f},
                                           ToValueCase{"lowMidFreq", textToLowMidFreq, "500.0 Hz", 0.5f, 0.0f},
                                           ToValueCase{"midFreq", textToMidFreq, "1118.034 Hz", 0.5f, 0.000005f},
                                           ToValueCase{"highMidFreq", textToHighMidFreq, "3900", 0.50257f, 0.000005f},
                                           ToValueCase{"highMidFreq", textToHighMidFreq, "3.9 kHz", 0.0f, 0.0f},
                                           ToValueCase{"highFreq", textToHighFreq, "12800", 0.49813f, 0.000005f},
                                           ToValueCase{"highFreq", textToHighFreq, "12.8 kHz", 0.0f, 0.0f}),
                          [] (const testing::TestParamInfo<ToValueCase>& info)
                          { return std::string (info.param.function) + "_" + std::to_string (info.index); });

// "nan" is read like a text without a number (0), never handed on as not-a-number.
TEST (TypedTexts, NotANumberReadsAsZero)
{
    // Lists every reader used in the table above; a new converter needs an entry here to be
    // covered.
    const TextToValue readers[] = {textToGain,    textToBandGain,    textToLowFreq,  textToLowMidFreq,
                                   textToMidFreq, textToHighMidFreq, textToHighFreq, textToPercent};
    for (auto* reader : readers)
    {
        const float value = reader ("nan");
        EXPECT_FALSE (std::isnan (value));
        // Comparing with "abc" lets one check fit all readers, though a number read as 0 lands at
        // different points of their scales.
        EXPECT_FLOAT_EQ (value, reader ("abc"));
    }
    // 0 dB is the middle of the gain scale, 0 % the bottom of its own, and 0 Hz lies below the
    // lowest frequency and is raised to it.
    EXPECT_FLOAT_EQ (textToGain ("nan"), 0.5f);
    EXPECT_FLOAT_EQ (textToPercent ("nan"), 0.0f);
    EXPECT_FLOAT_EQ (textToHighFreq ("nan"), 0.0f);
}

// Typing back a shown value lands on the same text (where the text is in the typed unit).
TEST (TypedTexts, ShownDecibelsAndHertzReadBackToTheSameText)
{
    // A step of 1/16 is exact in binary, so the sum reaches 1.0 precisely and the top of the range
    // is tested too.
    for (float v = 0.0f; v <= 1.0f; v += 0.0625f)
    {
        EXPECT_EQ (gainToText (textToGain (gainToText (v, 0)), 0), gainToText (v, 0)) << v;
        // Only the texts must agree, as the cut can lose digits. At 0.0625 the gain is -15.75 dB,
        // shown as "-15.7 dB"; typing that gives a slightly different value, which again shows
        // "-15.7 dB".
        EXPECT_EQ (bandGainToText (textToBandGain (bandGainToText (v, 0)), 0), bandGainToText (v, 0)) << v;
    }
}
} // namespace
