#pragma once

#include <juce_core/juce_core.h>

namespace Kesk
{
// Value texts the host shows for the float parameters, and the readers of typed values.
// Values are 0 to 1; the maximum length the framework passes is ignored.

// x with 1 or 2 decimals (halves away from zero), cut to at most 5 characters.
juce::String formatFixedWidth (double x, int decimals);

juce::String gainToText (float value, int maximumLength);
juce::String bandGainToText (float value, int maximumLength);
juce::String lowFreqToText (float value, int maximumLength);
juce::String lowMidFreqToText (float value, int maximumLength);
juce::String midFreqToText (float value, int maximumLength);
juce::String highMidFreqToText (float value, int maximumLength);
juce::String highFreqToText (float value, int maximumLength);
juce::String percentToText (float value, int maximumLength);
juce::String modeToText (float value, int maximumLength);

// Each reads the number at the start of the text (a text without one, or "nan", reads as 0)
// and answers the value from 0 to 1 it stands for. Frequencies are typed in hertz.
float textToGain (const juce::String& text);
float textToBandGain (const juce::String& text);
float textToLowFreq (const juce::String& text);
float textToLowMidFreq (const juce::String& text);
float textToMidFreq (const juce::String& text);
float textToHighMidFreq (const juce::String& text);
float textToHighFreq (const juce::String& text);
float textToPercent (const juce::String& text);
} // namespace Kesk
