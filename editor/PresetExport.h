#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kesk
{
// A slider value in the export: general notation with six significant digits ("%.6g"), "." in every locale.
juce::String formatExportNumber (double value);

// The export's lines without line ends: the header, an empty line, then one line per slider, button
// and choice slider, each starting with the control's component ID (its parameter ID).
juce::StringArray presetExportLines (const juce::OwnedArray<juce::Slider>& sliders,
                                     const juce::OwnedArray<juce::Button>& buttons,
                                     const juce::OwnedArray<juce::Slider>& choiceSliders,
                                     juce::AudioProcessorValueTreeState& valueTreeState);

// Writes the lines, each ending in CR LF. The header replaces the file's content through a temporary
// file; when that fails nothing more is written, so old content never mixes with new lines.
// Nothing happens for an empty file (a cancelled chooser).
void writePresetExport (const juce::File& target, const juce::StringArray& lines);
} // namespace Kesk
