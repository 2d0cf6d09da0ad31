/*
 * Reads the editor's settings from a JSON file, writes them back and builds the menu that offers
 * them. Three templates serve the knob mode, sensitivity and GUI size tables alike. Reading falls
 * back to a default for each setting on its own; writing goes through a temporary file that takes
 * the target's place.
 */
#include "editor/EditorSettings.h"

namespace Kesk
{
namespace
{
// Points into the constant table itself, so the result is not to be freed; null when no row
// carries the id.
template <typename Choice, size_t n>
const Choice* findById (const Choice (&choices)[n], int id)
{
    for (const auto& choice : choices)
        if (choice.id == id)
            return &choice;
    return nullptr;
}

// Takes the first row whose text matches exactly: "XL" is not "xl" and gives defaultId.
template <typename Choice, size_t n>
int idForStoredText (const Choice (&choices)[n], const juce::String& text, int defaultId)
{
    for (const auto& choice : choices)
        if (text == choice.storedText)
            return choice.id;
    return defaultId;
}

template <typename Choice, size_t n>
juce::PopupMenu subMenuOf (const Choice (&choices)[n], int current)
{
    juce::PopupMenu subMenu;
    for (const auto& choice : choices)
        subMenu.addItem (choice.id, choice.itemText, true, choice.id == current);
    return subMenu;
}
} // namespace

const GuiSizeChoice* findGuiSize (int id) { return findById (guiSizeChoices, id); }
const SensitivityChoice* findSensitivity (int id) { return findById (sensitivityChoices, id); }
const KnobModeChoice* findKnobMode (int id) { return findById (knobModeChoices, id); }

juce::String settingsFilePath (const juce::File& applicationDataFolder)
{
    return applicationDataFolder.getFullPathName() + "/Talvenor/settings.json";
}

EditorSettingIds readSettingIds (const juce::File& settingsFile)
{
    EditorSettingIds ids;
    if (!settingsFile.existsAsFile())
        return ids;

    // Malformed JSON parses to an empty value, from which getProperty hands back the fallback, so
    // it needs no error path of its own.
    const auto parsed = juce::JSON::parse (settingsFile.loadFileAsString());
    // Only a text names a setting: any other value (a number turned into text in the host's locale
    // among them) leads to the default.
    const auto textOf = [&parsed] (const char* key, const char* fallback)
    {
        const auto value = parsed.getProperty (key, juce::var (fallback));
        return value.isString() ? value.toString() : juce::String (fallback);
    };

    ids.knobMode =
        idForStoredText (knobModeChoices, textOf (SettingsKeys::knobMode, "linear"), MenuItemId::KnobModeLinear);
    ids.knobSensitivity = idForStoredText (sensitivityChoices, textOf (SettingsKeys::knobSensitivity, "normal"),
                                           MenuItemId::SensitivityNormal);
    // A stored "xl" gives id 10, while a missing key reads as "m" and gives 8.
    ids.guiSize = idForStoredText (guiSizeChoices, textOf (SettingsKeys::guiSize, "m"), MenuItemId::GuiSizeM);
    return ids;
}

juce::String settingsFileText (juce::DynamicObject& settings)
{
    juce::MemoryOutputStream out;
    out.setNewLineString ("\r\n");
    settings.writeAsJSON (out, 0, false, 0);
    return out.toString();
}

bool replaceFileContent (const juce::File& target, const juce::String& text)
{
    // A folder in the file's place stays: Windows' ReplaceFile may otherwise swap it for the file.
    if (target.isDirectory())
        return false;
    // Its destructor deletes the temporary file, so the early returns below need no cleanup of
    // their own.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    // UTF-8 bytes, so that the size compared below counts bytes and not characters.
    const auto bytes = text.toStdString();
    {
        // Unbuffered, so that a short write is seen by write() itself and not lost in a later flush.
        juce::FileOutputStream out (temporary.getFile(), 0);
        if (out.failedToOpen())
            return false;
        if (!out.write (bytes.data(), bytes.size()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // The stream's scope has ended, so the file is closed before it is measured and moved; Windows
    // may refuse to move a file that is still open.
    if (temporary.getFile().getSize() != (juce::int64) bytes.size())
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

bool writeSettingsFile (const juce::File& settingsFile, juce::DynamicObject& settings)
{
    const auto folder = settingsFile.getParentDirectory();
    if (!folder.isDirectory())
    {
        // A failure of either step shows up later: without the folder the temporary file cannot be
        // opened, and the result is false.
        folder.deleteFile();
        folder.createDirectory();
    }
    return replaceFileContent (settingsFile, settingsFileText (settings));
}

juce::PopupMenu buildSettingsMenu (int knobMode, int knobSensitivity, int guiSize)
{
    juce::PopupMenu menu;
    menu.addSubMenu ("Knob Mode", subMenuOf (knobModeChoices, knobMode));
    menu.addSubMenu ("Knob Sensitivity", subMenuOf (sensitivityChoices, knobSensitivity));
    menu.addSubMenu ("GUI Size", subMenuOf (guiSizeChoices, guiSize));
    for (const auto& item : actionItems)
    {
        // A popup menu reports 0 when nothing was chosen, so no real item uses it and it is free
        // to mark separators.
        if (item.id == 0)
            menu.addSeparator();
        else
            menu.addItem (item.id, item.text);
    }
    return menu;
}
} // namespace Kesk
