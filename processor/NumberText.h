#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Kesk
{
// Numbers written in the classic form ("." as the point, no grouping) whatever the locale of the host
// process. The framework's number-to-text conversions and the printf family follow that locale, so
// every number the plug-in writes goes through these.

// printf's "%.<significantDigits>g": general notation, trailing zeros dropped ("12.3", "1e-05").
juce::String formatGeneral (double x, int significantDigits = 6);

// The text the framework's value tree gives a double property, and so its XML: "0.25", "1.0", "2.5e-6".
juce::String formatTreeNumber (double x);

// Replaces every double property of the tree and its children by its text from formatTreeNumber, in
// place, so that the framework's XML writer formats no number itself.
void writeNumbersAsText (juce::ValueTree& tree);
} // namespace Kesk
