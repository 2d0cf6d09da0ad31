#pragma once

#include "editor/EditorSettings.h"

#include <functional>
#include <memory>

namespace Kesk
{
class BaseEditor;

// The editor's settings menu and the keeper of the per-user editor settings: knob mode, knob
// sensitivity and window scale, stored in <application data>/Talvenor/settings.json.
class Menu
{
public:
    explicit Menu (BaseEditor* ownerEditor);
    virtual ~Menu();

    Menu (const Menu&) = delete;
    Menu& operator= (const Menu&) = delete;

    // Shows the menu at the pointer; the choice arrives later through handleMenuResult.
    void show();
    // What the shown menu calls with its result; it does nothing once the editor is gone.
    std::function<void (int)> makeResultCallback();
    juce::PopupMenu buildMenu() const;
    void handleMenuResult (int itemId);

    // Each stores the id, applies it and records it in the settings object; none writes the file.
    void setKnobMode (int id);
    void setKnobSensitivity (int id);
    void setGuiSize (int id);
    void saveSettings();

    // Applies the settings file (or the defaults) through the three setters; writes nothing.
    void readSettings();

    void showPluginInfo();
    juce::String pluginInfoText() const;

    // Writes the settings export into a chosen file; nothing for an empty file (a cancelled chooser).
    void exportPresetTo (const juce::File& file);

    int getKnobMode() const { return knobMode; }
    int getKnobSensitivity() const { return knobSensitivity; }
    int getGuiSize() const { return guiSize; }
    const juce::String& getSettingsFile() const { return settingsFile; }
    const juce::FileChooser* getPresetChooser() const { return presetChooser.get(); }

    // How the menu reaches the world outside the plug-in; the defaults use the framework.
    std::function<void (const juce::URL&)> openAddress;
    std::function<void (const juce::File&)> openDocument;
    std::function<void (const juce::String& title, const juce::String& message)> showMessage;

protected:
    void savePreset();

private:
    BaseEditor* owner;
    int knobMode = 0;
    int knobSensitivity = 0;
    int guiSize = 0;
    juce::DynamicObject::Ptr settings;
    juce::String settingsFile;
    std::unique_ptr<juce::FileChooser> presetChooser;
};
} // namespace Kesk
