#include "editor/PresetManager.h"

#include "processor/BaseProcessor.h"

namespace Kesk
{
PresetManager::PresetManager (BaseProcessor& processor)
    : baseProcessor (processor)
{
    comboBox.setTextWhenNothingSelected ("No preset Selected");
    for (int p = 0; p < baseProcessor.getNumPrograms(); ++p)
    {
        const auto& preset = baseProcessor.factoryPresets[p];
        // The combo box itself leaves out an empty name or an id of 0.
        if (preset.name.isNotEmpty() && preset.index + 1 != 0)
            comboBox.addItem (preset.name, preset.index + 1);
    }
    comboBox.onChange = [this] { baseProcessor.setCurrentProgram (comboBox.getSelectedItemIndex()); };
    addAndMakeVisible (comboBox);
}

void PresetManager::resized() { comboBox.setBounds (getLocalBounds()); }
} // namespace Kesk
