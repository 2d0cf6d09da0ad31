/*
 * Checks how settings travel between the file, the menu and the applied values. A settings object
 * is written as JSON text, readSettingIds turns that text into menu item ids, buildSettingsMenu
 * ticks the ids it is given, and the lookup tables turn an id into a slider style, drag length or
 * scale. The file tests share a fixture with a temporary folder, so each starts with no settings
 * file.
 */
#include "editor/EditorSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Kesk;
using Kesk::Testing::bytesOf;

namespace
{
class SettingsFile : public testing::Test
{
protected:
    // The path comes as text with forward slashes; juce::File turns it into the platform's own
    // form.
    juce::File settingsFile() const { return juce::File (settingsFilePath (temporary.folder)); }

    // Puts arbitrary text in the settings file without going through the writer. When ASSERT_TRUE
    // fails it leaves only this helper, not the calling test, and it needs a function that returns
    // void.
    void writeRaw (const juce::String& text) const
    {
        settingsFile().getParentDirectory().createDirectory();
        // The null line-ending argument keeps the text byte for byte.
        ASSERT_TRUE (settingsFile().replaceWithText (text, false, false, nullptr));
    }

    // The order in which the properties are set is the order of the lines in the written file,
    // which the exact-bytes test relies on.
    static juce::DynamicObject::Ptr settingsObject (const char* mode, const char* sensitivity, const char* size)
    {
        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        object->setProperty (SettingsKeys::knobMode, mode);
        object->setProperty (SettingsKeys::knobSensitivity, sensitivity);
        object->setProperty (SettingsKeys::guiSize, size);
        return object;
    }

    Testing::TemporaryFolder temporary;
};

TEST_F (SettingsFile, PathIsTalvenorSettingsJsonUnderTheApplicationDataFolder)
{
    EXPECT_EQ (settingsFilePath (temporary.folder), temporary.folder.getFullPathName() + "/Talvenor/settings.json");
}

#if JUCE_WINDOWS
// The folders the settings file, the local manual and the export's chooser start from are the
// framework's special locations: on Windows (here under Wine) the user's roaming application data,
// the program-files folder of this process's architecture and the user's documents.
TEST (WindowsFolders, SettingsManualAndExportStartInTheWindowsFolders)
{
    // Windows gives a 32-bit process on a 64-bit system the (x86) folder. The expected tails leave
    // out the drive letter, so the folders may be on any drive.
    const auto is64Bit = sizeof (void*) == 8;
    const struct
    {
        juce::File::SpecialLocationType location;
        const char* tail;
    } cases[] = {{juce::File::userApplicationDataDirectory, "\\AppData\\Roaming"},
                 {juce::File::globalApplicationsDirectory, is64Bit ? ":\\Program Files" : ":\\Program Files (x86)"},
                 {juce::File::userDocumentsDirectory, "\\Documents"}};
    for (const auto& c : cases)
    {
        const auto folder = juce::File::getSpecialLocation (c.location);
        EXPECT_TRUE (folder.getFullPathName().endsWith (c.tail)) << folder.getFullPathName() << " for " << c.tail;
        EXPECT_TRUE (folder.isDirectory()) << folder.getFullPathName();
        std::printf ("%s\n", folder.getFullPathName().toRawUTF8());
    }
    const juce::File settings (
        settingsFilePath (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
    EXPECT_TRUE (settings.getFullPathName().endsWith ("\\AppData\\Roaming\\Talvenor\\settings.json"))
        << settings.getFullPathName();
}
#endif

TEST_F (SettingsFile, NoFileGivesDefaultsAndCreatesNothing)
{
    const auto ids = readSettingIds (settingsFile());
    EXPECT_EQ (ids.knobMode, MenuItemId::KnobModeLinear);
    EXPECT_EQ (ids.knobSensitivity, MenuItemId::SensitivityNormal);
    EXPECT_EQ (ids.guiSize, MenuItemId::GuiSizeM);
    // Reading a missing file must leave no trace, not even the folder that a write would make.
    EXPECT_FALSE (settingsFile().getParentDirectory().exists());
}

TEST_F (SettingsFile, WritesExactBytesInFiveCrLfLinesWithNoEndAfterTheBrace)
{
    auto settings = settingsObject ("circular", "medium", "xl");
    ASSERT_TRUE (writeSettingsFile (settingsFile(), *settings));
    EXPECT_EQ (bytesOf (settingsFile()),
               "{\r\n  \"knob_mode\": \"circular\",\r\n  \"knob_sensitivity\": \"medium\",\r\n"
               "  \"gui_size\": \"xl\"\r\n}");
    const auto ids = readSettingIds (settingsFile());
    EXPECT_EQ (ids.knobMode, MenuItemId::KnobModeCircular);
    EXPECT_EQ (ids.knobSensitivity, MenuItemId::SensitivityMedium);
    EXPECT_EQ (ids.guiSize, MenuItemId::GuiSizeXL);
}

struct ReadCase
{
    const char* name;
    const char* content;
    // Plain numbers rather than MenuItemId names, so a change in the ids shows up here too.
    int knobMode, knobSensitivity, guiSize;
};

class SettingsReading : public SettingsFile, public testing::WithParamInterface<ReadCase>
{
};

TEST_P (SettingsReading, TakesExactValuesAndDefaultsTheRest)
{
    writeRaw (GetParam().content);
    const auto ids = readSettingIds (settingsFile());
    EXPECT_EQ (ids.knobMode, GetParam().knobMode);
    EXPECT_EQ (ids.knobSensitivity, GetParam().knobSensitivity);
    EXPECT_EQ (ids.guiSize, GetParam().guiSize);
}

// The defaults are 1, 3 and 8. Each key is judged by itself: in NumberIsNotTaken the numeric 2 is
// refused although it is the id of Circular, while "medium" beside it still gives 4. Broken JSON
// loses everything, so the truncated object gives 1 although its knob_mode entry is complete.
INSTANTIATE_TEST_SUITE_P (
    Cases, SettingsReading,
    testing::Values (
        ReadCase{"AllSet", R"({"knob_mode": "circular", "knob_sensitivity": "low", "gui_size": "xxl"})", 2, 5, 11},
        ReadCase{"SmallestSize", R"({"gui_size": "xs"})", 1, 3, 6},
        ReadCase{"EachSize", R"({"gui_size": "s"})", 1, 3, 7}, ReadCase{"LargeSize", R"({"gui_size": "l"})", 1, 3, 9},
        ReadCase{"CapitalsAreNotTaken", R"({"knob_mode": "Circular", "gui_size": "XL"})", 1, 3, 8},
        ReadCase{"NumberIsNotTaken", R"({"knob_mode": 2, "knob_sensitivity": "medium"})", 1, 4, 8},
        ReadCase{"ArrayGivesDefaults", R"(["circular", "low", "xl"])", 1, 3, 8},
        ReadCase{"TruncatedObjectGivesDefaults", R"({"knob_mode": "circular", "gui_size": "xl")", 1, 3, 8},
        ReadCase{"EmptyFileGivesDefaults", "", 1, 3, 8}, ReadCase{"PlainTextGivesDefaults", "circular", 1, 3, 8},
        ReadCase{"FourthKeyIsIgnored", R"({"extra": 1, "knob_sensitivity": "low"})", 1, 5, 8}),
    [] (const testing::TestParamInfo<ReadCase>& info) { return std::string (info.param.name); });

TEST_F (SettingsFile, FolderInTheFilesPlaceGivesDefaultsAndIsNotReplaced)
{
    // Creating the child also creates its parents, which makes settings.json itself a folder that
    // holds something.
    settingsFile().getChildFile ("keep").create();
    const auto ids = readSettingIds (settingsFile());
    EXPECT_EQ (ids.knobMode, 1);
    EXPECT_EQ (ids.guiSize, 8);
    auto settings = settingsObject ("circular", "low", "xl");
    // The write has to fail rather than clear the folder, whose content would be lost.
    EXPECT_FALSE (writeSettingsFile (settingsFile(), *settings));
    EXPECT_TRUE (settingsFile().getChildFile ("keep").existsAsFile());
}

TEST_F (SettingsFile, PlainFileWhereTheFolderBelongsIsReplacedByTheFolder)
{
    // A plain file now has the folder's name, so the folder cannot be made until the writer
    // removes that file.
    ASSERT_TRUE (settingsFile().getParentDirectory().replaceWithText ("in the way"));
    auto settings = settingsObject ("linear", "normal", "m");
    ASSERT_TRUE (writeSettingsFile (settingsFile(), *settings));
    EXPECT_TRUE (settingsFile().getParentDirectory().isDirectory());
    EXPECT_TRUE (settingsFile().existsAsFile());
}

TEST_F (SettingsFile, FailedWriteLeavesThePreviousFileIntact)
{
    auto before = settingsObject ("circular", "low", "xl");
    ASSERT_TRUE (writeSettingsFile (settingsFile(), *before));
    const auto previous = bytesOf (settingsFile());

    auto after = settingsObject ("linear", "normal", "m");
    {
        // Twenty bytes is less than the new text needs, so the write cannot finish. The old bytes
        // survive only if the new text is not written straight over them.
        Testing::ScopedFailingWrites failing (settingsFile(), 20); // the new text is 84 bytes
        ASSERT_TRUE (failing.active());
        EXPECT_FALSE (writeSettingsFile (settingsFile(), *after));
    }
    EXPECT_EQ (bytesOf (settingsFile()), previous);
    EXPECT_EQ (Testing::filesIn (settingsFile().getParentDirectory()), 1) << "no temporary file is left behind";
}

// The menu as built: sub-menus with their items and ticks, separators, and the action items.
TEST (SettingsMenu, StructureIdsTextsAndTicks)
{
    const auto menu =
        buildSettingsMenu (MenuItemId::KnobModeCircular, MenuItemId::SensitivityLow, MenuItemId::GuiSizeXL);

    struct Expected
    {
        const char* text;
        bool separator;
        // Id, text and tick of each sub-item. An empty list marks a row without a sub-menu and so
        // selects the checks made below.
        std::vector<std::tuple<int, const char*, bool>> subItems;
        // Compared only for action items; separators and sub-menu rows carry 0 as a filler.
        int id;
    };
    const std::vector<Expected> expected = {
        {"Knob Mode", false, {{1, "Linear", false}, {2, "Circular", true}}, 0},
        {"Knob Sensitivity", false, {{3, "Normal", false}, {4, "Medium", false}, {5, "Low", true}}, 0},
        {"GUI Size",
         false,
         {{6, "XS (80%)", false},
          {7, "S (90%)", false},
          {8, "M (100%)", false},
          {9, "L (110%)", false},
          {10, "XL (150%)", true},
          {11, "XXL (200%)", false}},
         0},
        {"", true, {}, 0},
        {"Check for Updates...", false, {}, 12},
        {"Open Manual...", false, {}, 13},
        {"About...", false, {}, 14},
        {"", true, {}, 0},
        {"Plugin/DAW Info...", false, {}, 15},
        {"Save Preset...", false, {}, 16},
    };

    // Does not enter sub-menus by itself, so each is walked with an iterator of its own. next()
    // has to succeed before getItem() is used.
    juce::PopupMenu::MenuItemIterator items (menu);
    for (const auto& want : expected)
    {
        ASSERT_TRUE (items.next()) << want.text;
        const auto& item = items.getItem();
        EXPECT_EQ (item.text, want.text);
        EXPECT_EQ (item.isSeparator, want.separator);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked) << want.text;
        if (!want.subItems.empty())
        {
            ASSERT_NE (item.subMenu, nullptr) << want.text;
            juce::PopupMenu::MenuItemIterator subItems (*item.subMenu);
            for (const auto& [id, text, ticked] : want.subItems)
            {
                ASSERT_TRUE (subItems.next()) << text;
                EXPECT_EQ (subItems.getItem().itemID, id);
                EXPECT_EQ (subItems.getItem().text, text);
                EXPECT_EQ (subItems.getItem().isTicked, ticked) << text;
                EXPECT_TRUE (subItems.getItem().isEnabled);
            }
            // Nothing may follow the expected entries, so an added menu item has to be listed
            // above.
            EXPECT_FALSE (subItems.next());
        }
        else if (!want.separator)
        {
            EXPECT_EQ (item.itemID, want.id);
            EXPECT_EQ (item.subMenu, nullptr);
        }
    }
    EXPECT_FALSE (items.next());
}

TEST (SettingsMenu, TicksFollowTheCurrentIds)
{
    const auto menu =
        buildSettingsMenu (MenuItemId::KnobModeLinear, MenuItemId::SensitivityNormal, MenuItemId::GuiSizeXS);
    std::vector<int> ticked;
    // With true the iterator also enters sub-menus, where the ticked items are.
    juce::PopupMenu::MenuItemIterator items (menu, true);
    while (items.next())
        if (items.getItem().isTicked)
            ticked.push_back (items.getItem().itemID);
    EXPECT_EQ (ticked, (std::vector<int>{1, 3, 6}));
}

TEST (SettingsTables, AppliedValuesById)
{
    EXPECT_EQ (findKnobMode (1)->style, juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (findKnobMode (2)->style, juce::Slider::Rotary);
    // A lower sensitivity means a longer drag: 215 pixels for Normal, 370 for Low.
    EXPECT_EQ (findSensitivity (3)->dragPixels, 215);
    EXPECT_EQ (findSensitivity (4)->dragPixels, 290);
    EXPECT_EQ (findSensitivity (5)->dragPixels, 370);
    // Indexed from the first size id, 6: id 8, M, reads scales[2], which is 1.0.
    const float scales[] = {0.8f, 0.9f, 1.0f, 1.1f, 1.5f, 2.0f};
    for (int id = 6; id <= 11; ++id)
        EXPECT_EQ (findGuiSize (id)->scale, scales[id - 6]);
    // The ids form one range across the menu, so each table has to refuse its neighbour's: 12 is
    // the update check and 3 a sensitivity.
    EXPECT_EQ (findGuiSize (12), nullptr);
    EXPECT_EQ (findKnobMode (3), nullptr);
}
} // namespace
