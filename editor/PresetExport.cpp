/*
 * Turns the state of the editor's controls into text lines and writes them to a file. The line
 * builder reads the controls and looks up choice names by component ID in the value tree state,
 * while the writer takes the finished lines and knows only that the first two form the header.
 */
#include "editor/PresetExport.h"

#include "editor/EditorSettings.h"
#include "editor/PluginInfo.h"
#include "processor/NumberText.h"

namespace Kesk
{
juce::String formatExportNumber (double value) { return formatGeneral (value, 6); }

namespace
{
// The cast yields null for an unknown ID or a parameter of another kind, so those, like an index
// out of range, give an empty name.
juce::String choiceName (juce::AudioProcessorValueTreeState& valueTreeState, const juce::String& id, int index)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (valueTreeState.getParameter (id)))
        if (index >= 0 && index < choice->choices.size())
            return choice->choices[index];
    return {};
}
} // namespace

juce::StringArray presetExportLines (const juce::OwnedArray<juce::Slider>& sliders,
                                     const juce::OwnedArray<juce::Button>& buttons,
                                     const juce::OwnedArray<juce::Slider>& choiceSliders,
                                     juce::AudioProcessorValueTreeState& valueTreeState)
{
    juce::StringArray lines;
    lines.add (juce::String ("Preset for ") + productName);
    lines.add ({});
    for (auto* slider : sliders)
        lines.add (slider->getComponentID() + ": " + formatExportNumber (slider->getValue()));
    for (auto* button : buttons)
    {
        // The toggle state doubles as the choice index: off names choice 0, on names choice 1.
        const int state = button->getToggleState() ? 1 : 0;
        const auto id = button->getComponentID();
        lines.add (id + ": " + juce::String (state) + " " + choiceName (valueTreeState, id, state));
    }
    for (auto* slider : choiceSliders)
    {
        // The cast drops any fraction, so 2.9 selects choice 2.
        const auto index = (int) slider->getValue();
        const auto id = slider->getComponentID();
        lines.add (id + ": " + juce::String (index) + " " + choiceName (valueTreeState, id, index));
    }
    return lines;
}

void writePresetExport (const juce::File& target, const juce::StringArray& lines)
{
    if (target == juce::File() || lines.size() < 2)
        return;
    if (!replaceFileContent (target, lines[0] + "\r\n" + lines[1] + "\r\n"))
        return;
    for (int i = 2; i < lines.size(); ++i)
    {
        target.appendText (lines[i], false, false, "\r\n");
        // Appending turns the lone "\n" into CR LF.
        target.appendText ("\n", false, false, "\r\n");
    }
}
} // namespace Kesk
