#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kesk
{
// Item ids of the settings menu; 1 to 11 are also the stored knob mode, sensitivity and GUI size.
struct MenuItemId
{
    enum : int
    {
        KnobModeLinear = 1,
        KnobModeCircular,
        SensitivityNormal,
        SensitivityMedium,
        SensitivityLow,
        GuiSizeXS,
        GuiSizeS,
        GuiSizeM,
        GuiSizeL,
        GuiSizeXL,
        GuiSizeXXL,
        CheckForUpdates,
        OpenManual,
        ShowAbout,
        PluginInfo,
        SavePreset
    };
};

// One choosable setting: its menu item, the text it is stored under and what it applies.
struct KnobModeChoice
{
    int id;
    const char* itemText;
    const char* storedText;
    juce::Slider::SliderStyle style;
};

struct SensitivityChoice
{
    int id;
    const char* itemText;
    const char* storedText;
    int dragPixels;
};

struct GuiSizeChoice
{
    int id;
    const char* itemText;
    const char* storedText;
    float scale;
};

inline constexpr KnobModeChoice knobModeChoices[] = {
    {MenuItemId::KnobModeLinear, "Linear", "linear", juce::Slider::RotaryHorizontalVerticalDrag},
    {MenuItemId::KnobModeCircular, "Circular", "circular", juce::Slider::Rotary},
};

inline constexpr SensitivityChoice sensitivityChoices[] = {
    {MenuItemId::SensitivityNormal, "Normal", "normal", 215},
    {MenuItemId::SensitivityMedium, "Medium", "medium", 290},
    {MenuItemId::SensitivityLow, "Low", "low", 370},
};

inline constexpr GuiSizeChoice guiSizeChoices[] = {
    {MenuItemId::GuiSizeXS, "XS (80%)", "xs", 0.8f},  {MenuItemId::GuiSizeS, "S (90%)", "s", 0.9f},
    {MenuItemId::GuiSizeM, "M (100%)", "m", 1.0f},    {MenuItemId::GuiSizeL, "L (110%)", "l", 1.1f},
    {MenuItemId::GuiSizeXL, "XL (150%)", "xl", 1.5f}, {MenuItemId::GuiSizeXXL, "XXL (200%)", "xxl", 2.0f},
};

// The main menu below its three sub-menus: id 0 stands for a separator.
struct ActionItem
{
    int id;
    const char* text;
};

inline constexpr ActionItem actionItems[] = {
    {0, nullptr},
    {MenuItemId::CheckForUpdates, "Check for Updates..."},
    {MenuItemId::OpenManual, "Open Manual..."},
    {MenuItemId::ShowAbout, "About..."},
    {0, nullptr},
    {MenuItemId::PluginInfo, "Plugin/DAW Info..."},
    {MenuItemId::SavePreset, "Save Preset..."},
};

namespace SettingsKeys
{
inline constexpr const char* knobMode = "knob_mode";
inline constexpr const char* knobSensitivity = "knob_sensitivity";
inline constexpr const char* guiSize = "gui_size";
} // namespace SettingsKeys

// The three ids that a settings file gives (the defaults where it says nothing usable).
struct EditorSettingIds
{
    int knobMode = MenuItemId::KnobModeLinear;
    int knobSensitivity = MenuItemId::SensitivityNormal;
    int guiSize = MenuItemId::GuiSizeM;
};

// The settings file under an application-data folder: <folder>/Talvenor/settings.json.
juce::String settingsFilePath (const juce::File& applicationDataFolder);

// Reads the ids from a settings file; a missing, unreadable or malformed file, or a folder in its
// place, gives the defaults. Values are compared exactly, case included.
EditorSettingIds readSettingIds (const juce::File& settingsFile);

// The settings object as the file holds it: multi-line JSON with CR LF line ends, none after the brace.
juce::String settingsFileText (juce::DynamicObject& settings);

// Writes the settings object, creating the folder (replacing a plain file that stands in its way).
// The bytes go to a temporary file beside the target, which then replaces it, so a failed write
// leaves the previous file as it was. False when nothing was replaced.
bool writeSettingsFile (const juce::File& settingsFile, juce::DynamicObject& settings);

// Replaces a file's whole content with these bytes through a temporary file beside it; false (and the
// target untouched) when the temporary file cannot be written completely or not moved over the target.
bool replaceFileContent (const juce::File& target, const juce::String& text);

// The settings menu with the current ids ticked.
juce::PopupMenu buildSettingsMenu (int knobMode, int knobSensitivity, int guiSize);

const GuiSizeChoice* findGuiSize (int id);
const SensitivityChoice* findSensitivity (int id);
const KnobModeChoice* findKnobMode (int id);
} // namespace Kesk
