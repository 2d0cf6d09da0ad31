/*
 * Drives the editor's menu by item id, as a picked item would, and checks what follows in the
 * knobs, the global scale, the settings file, the opened address or document, the information text
 * and the export. Hooks set on the menu turn requests for a browser, a document or a message box
 * into entries of string lists that the tests compare. They have to be set after the editor opens
 * and before an item is handled. A reference to the menu is valid until editor.reset(); an editor
 * opened later starts from the settings file. Tables of cases repeat one test body for the setting
 * items, the opening items and the prepared formats.
 */
#include "EditorFixture.h"
#include "Openings.h"

using namespace Kesk;
using Kesk::Testing::bytesOf;
using Kesk::Testing::EditorTest;

namespace
{
// Records what the menu would have opened or shown, instead of a browser or a native box.
class MenuTest : public EditorTest
{
protected:
    // The hooks belong to the menu of the editor just opened, so a test that reopens the editor
    // has to come through here again to keep recording.
    Menu& openMenu()
    {
        auto& menu = openEditor().menu;
        // The false leaves out the URL's GET parameters, so the entry is the plain address that
        // the rows of openings() hold.
        menu.openAddress = [this] (const juce::URL& address) { addresses.add (address.toString (false)); };
        menu.openDocument = [this] (const juce::File& document) { documents.add (document.getFullPathName()); };
        menu.showMessage = [this] (const juce::String& title, const juce::String& message)
        { messages.add (title + "|" + message); };
        return menu;
    }

    // The entries pile up for the whole test, also across several calls of openMenu(); a test that
    // opens more than once clears them itself.
    juce::StringArray addresses, documents, messages;
};

TEST_F (MenuTest, FirstUseOpensWithDefaultsAndCreatesNothing)
{
    auto& menu = openMenu();
    // The getters return menu item ids, not positions within a group: 1 is linear, 3 is normal and
    // 8 is m.
    EXPECT_EQ (menu.getKnobMode(), 1);
    EXPECT_EQ (menu.getKnobSensitivity(), 3);
    EXPECT_EQ (menu.getGuiSize(), 8);
    // Plain concatenation: the text keeps its forward slashes (on Windows too); a juce::File made
    // from it names the file with the system's separators.
    EXPECT_EQ (menu.getSettingsFile(),
               Testing::ScopedUserFolders::applicationData().getFullPathName() + "/Talvenor/settings.json");
    EXPECT_EQ (juce::File (menu.getSettingsFile()), settingsFile());
    // Not even the folder may appear: opening the editor only reads, and the first choice does the
    // creating.
    EXPECT_FALSE (settingsFile().getParentDirectory().exists());
    for (auto* slider : editor->sliders)
    {
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider->getMouseDragSensitivity(), 215);
    }
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
}

TEST_F (MenuTest, ChoicesApplyAndWriteTheExactFile)
{
    auto& menu = openMenu();
    // One choice from each group, so that the file below holds three values of which none is the
    // default.
    menu.handleMenuResult (MenuItemId::KnobModeCircular);
    EXPECT_TRUE (settingsFile().existsAsFile()) << "the first choice creates the folder and the file";
    menu.handleMenuResult (MenuItemId::SensitivityMedium);
    menu.handleMenuResult (MenuItemId::GuiSizeXL);
    EXPECT_EQ (bytesOf (settingsFile()),
               "{\r\n  \"knob_mode\": \"circular\",\r\n  \"knob_sensitivity\": \"medium\",\r\n"
               "  \"gui_size\": \"xl\"\r\n}");
    for (auto* slider : editor->sliders)
    {
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::Rotary);
        EXPECT_EQ (slider->getMouseDragSensitivity(), 290);
    }
    // The scale is applied to the whole desktop, not to the editor, which is why its own width is
    // still 1280 at a factor of 1.5.
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
    EXPECT_EQ (editor->getWidth(), 1280) << "the logical size stays";

    // The next editor opens with the stored settings.
    editor.reset();
    // The factor belongs to the process and outlives the editor. Without this line it would still
    // be 1.5, and the check below would pass even if the new editor applied nothing.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    auto& reopened = openMenu();
    EXPECT_EQ (reopened.getKnobMode(), 2);
    EXPECT_EQ (reopened.getKnobSensitivity(), 4);
    EXPECT_EQ (reopened.getGuiSize(), 10);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
    EXPECT_EQ (editor->sliders[7]->getSliderStyle(), juce::Slider::Rotary);
}

// One row per setting item. The id is both the result given to the menu and the id whose tick is
// looked for afterwards.
struct SettingCase
{
    int id;
    const char* line;
    // The expected drag distance in pixels, or 0 in rows whose item does not set it; the check is
    // then skipped.
    int pixels;
    // The expected global scale factor, or 0 in rows whose item does not set it.
    float scale;
};

class MenuSettingChoice : public MenuTest, public testing::WithParamInterface<SettingCase>
{
};

TEST_P (MenuSettingChoice, EachSettingItemAppliesAndIsStored)
{
    auto& menu = openMenu();
    menu.handleMenuResult (GetParam().id);
    EXPECT_TRUE (bytesOf (settingsFile()).contains (GetParam().line)) << bytesOf (settingsFile());
    if (GetParam().pixels > 0)
        EXPECT_EQ (editor->sliders[0]->getMouseDragSensitivity(), GetParam().pixels);
    if (GetParam().scale > 0.0f)
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), GetParam().scale);
    // The menu is built anew after the choice, because the ticks are set when it is built. The
    // iterator's true makes it enter the submenus too, and the built menu has to live as long as
    // the iterator that walks it.
    const auto ticked = [&menu]
    {
        std::vector<int> ids;
        const auto built = menu.buildMenu();
        juce::PopupMenu::MenuItemIterator items (built, true);
        while (items.next())
            if (items.getItem().isTicked)
                ids.push_back (items.getItem().itemID);
        return ids;
    }();
    // Finding the id alone would not show that the previous item of its group lost its tick; the
    // count below does.
    EXPECT_NE (std::find (ticked.begin(), ticked.end(), GetParam().id), ticked.end());
    // One tick per group. Picking 5 from the defaults 1, 3 and 8 gives 1, 5 and 8.
    EXPECT_EQ (ticked.size(), 3u);
}

// Every row starts from the default settings, so the order of the rows does not matter. The id
// gives each test its name, such as Item5.
INSTANTIATE_TEST_SUITE_P (
    Items, MenuSettingChoice,
    testing::Values (SettingCase{1, "\"knob_mode\": \"linear\"", 0, 0},
                     SettingCase{2, "\"knob_mode\": \"circular\"", 0, 0},
                     SettingCase{3, "\"knob_sensitivity\": \"normal\"", 215, 0},
                     SettingCase{4, "\"knob_sensitivity\": \"medium\"", 290, 0},
                     SettingCase{5, "\"knob_sensitivity\": \"low\"", 370, 0},
                     SettingCase{6, "\"gui_size\": \"xs\"", 0, 0.8f}, SettingCase{7, "\"gui_size\": \"s\"", 0, 0.9f},
                     SettingCase{8, "\"gui_size\": \"m\"", 0, 1.0f}, SettingCase{9, "\"gui_size\": \"l\"", 0, 1.1f},
                     SettingCase{10, "\"gui_size\": \"xl\"", 0, 1.5f},
                     SettingCase{11, "\"gui_size\": \"xxl\"", 0, 2.0f}),
    [] (const testing::TestParamInfo<SettingCase>& info) { return "Item" + std::to_string (info.param.id); });

class MenuOpening : public MenuTest, public testing::WithParamInterface<Testing::Opening>
{
};

TEST_P (MenuOpening, OpensItsAddressAndNothingElse)
{
    // No manual is installed on a build machine (under /usr on Linux) or in the tests' Wine prefix.
    ASSERT_FALSE (Testing::installedManual().exists());
    openMenu().handleMenuResult (GetParam().menuItem);
    // Comparing the whole list also proves that the address was opened just once.
    EXPECT_EQ (addresses, juce::StringArray (GetParam().address));
    EXPECT_TRUE (documents.isEmpty());
    EXPECT_FALSE (settingsFile().exists());
}

INSTANTIATE_TEST_SUITE_P (Items, MenuOpening, testing::ValuesIn (Testing::menuOpenings()), Testing::nameOf);

#if JUCE_WINDOWS
// Only the tests' Wine prefix lets a test install the manual (on Linux its place is under /usr).
TEST_F (MenuTest, OpenManualOpensTheInstalledManualOrAFolderInItsPlace)
{
    for (const juce::String content : {"%PDF-1.4 manual", ""})
    {
        // The lists belong to the test, not to the pass, so the first pass's entries would
        // otherwise still be there in the second.
        addresses.clear();
        documents.clear();
        // The guard lives for one pass. Its destructor removes the file before the next pass puts
        // a folder in the same place.
        Testing::ScopedInstalledManual manual (content);
        // Without the manual in place the menu would take the download address instead, so a
        // failed installation stops the test here.
        ASSERT_TRUE (manual.installed);
        openMenu().handleMenuResult (MenuItemId::OpenManual);
        EXPECT_EQ (documents, juce::StringArray (Testing::installedManual().getFullPathName())) << content;
        EXPECT_TRUE (addresses.isEmpty());
    }
}
#endif

TEST_F (MenuTest, AboutBringsThePanelToTheFront)
{
    auto& menu = openMenu();
    // Index 0 is the back of the stack and the highest index the front. The panel must start at
    // the back for the check below to mean anything.
    ASSERT_EQ (editor->getIndexOfChildComponent (&editor->aboutPanel), 0);
    menu.handleMenuResult (MenuItemId::ShowAbout);
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->aboutPanel), editor->getNumChildComponents() - 1);
}

TEST_F (MenuTest, PluginInfoShowsTheTextUnderTheProductName)
{
    openMenu().handleMenuResult (MenuItemId::PluginInfo);
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("Ostrel|Plugin: Ostrel\nVersion: 3.0.0 BUILD 332\n")) << messages[0];
    // Nothing has prepared the processor in this test, hence the zeros. The lines in between
    // depend on the machine and are left to the InfoBox tests.
    EXPECT_TRUE (messages[0].endsWith ("Channel Config: 0-0\nBlocksize: 0 Samples\nSamplerate: 0 Hz"));
}

TEST_F (MenuTest, SavePresetLaunchesTheChooser)
{
    auto& menu = openMenu();
    // Ruling out a chooser beforehand shows that the one found below was made by this item.
    ASSERT_EQ (menu.getPresetChooser(), nullptr);
    menu.handleMenuResult (MenuItemId::SavePreset);
    EXPECT_NE (menu.getPresetChooser(), nullptr);
    // The editor closes with the dialog open: the chooser goes with it and nothing is written.
    editor.reset();
}

TEST_F (MenuTest, DismissedOrUnknownResultsDoNothing)
{
    auto& menu = openMenu();
    // A popup menu reports 0 when it is dismissed; the other values belong to no item.
    for (int result : {0, -1, 17, 1000})
        menu.handleMenuResult (result);
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_TRUE (addresses.isEmpty());
    EXPECT_TRUE (messages.isEmpty());
    EXPECT_EQ (menu.getPresetChooser(), nullptr);
    EXPECT_EQ (menu.getKnobMode(), 1);
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->aboutPanel), 0);
}

TEST_F (MenuTest, AChoiceArrivingAfterTheEditorClosedDoesNothing)
{
    auto& menu = openMenu();
    // The callback is held separately from the menu because a popup's result can arrive after the
    // editor is gone.
    const auto callback = menu.makeResultCallback();
    callback (MenuItemId::GuiSizeS);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 0.9f) << "while the editor is open";

    editor.reset();
    // From here on the menu reference is dead and only the callback may be used. The scale stays
    // at 0.9 and the file keeps "s", so the late choice neither applies nor stores anything.
    callback (MenuItemId::GuiSizeXXL);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 0.9f);
    EXPECT_TRUE (bytesOf (settingsFile()).contains ("\"gui_size\": \"s\""));
}

TEST_F (MenuTest, ChoosingTheTickedItemRewritesTheFile)
{
    auto& menu = openMenu();
    // Item 8 is already ticked by default, so even this first call picks the current value, and it
    // still writes the file.
    menu.handleMenuResult (MenuItemId::GuiSizeM);
    const auto first = bytesOf (settingsFile());
    // With the file gone, the second call has to write it again. Left in place, it would match
    // even if that call had skipped the writing.
    ASSERT_TRUE (settingsFile().deleteFile());
    menu.handleMenuResult (MenuItemId::GuiSizeM);
    EXPECT_EQ (bytesOf (settingsFile()), first);
}

TEST_F (MenuTest, UnrecognisedValuesOpenAtTheirDefaultsAndAreReplacedAtTheNextWrite)
{
    // Two of the values are unusable: a number instead of a string, and "XL", since names are
    // matched by exact case. "low" is valid, which shows that one bad value does not discard the
    // others.
    writeSettings (R"({"knob_mode": 2, "knob_sensitivity": "low", "gui_size": "XL", "extra": "kept until written"})");
    auto& menu = openMenu();
    EXPECT_EQ (menu.getKnobMode(), 1);
    EXPECT_EQ (menu.getKnobSensitivity(), 5);
    EXPECT_EQ (menu.getGuiSize(), 8);
    EXPECT_TRUE (bytesOf (settingsFile()).contains ("extra")) << "opening writes nothing";
    // Low is already the current sensitivity. The write puts the defaults in place of the two bad
    // values and drops the unknown key, since the file is made up of the three settings alone.
    menu.handleMenuResult (MenuItemId::SensitivityLow);
    EXPECT_EQ (bytesOf (settingsFile()), "{\r\n  \"knob_mode\": \"linear\",\r\n  \"knob_sensitivity\": \"low\",\r\n"
                                         "  \"gui_size\": \"m\"\r\n}");
}

TEST_F (MenuTest, KnobModeLeavesLinearVerticalSlidersAlone)
{
    auto& menu = openMenu();
    // The style is changed after opening, so the menu has to look at each slider's present style
    // when the mode changes.
    editor->sliders[0]->setSliderStyle (juce::Slider::LinearVertical);
    menu.setKnobMode (MenuItemId::KnobModeCircular);
    EXPECT_EQ (editor->sliders[0]->getSliderStyle(), juce::Slider::LinearVertical);
    // An ordinary knob does change, which shows that the call had an effect at all.
    EXPECT_EQ (editor->sliders[1]->getSliderStyle(), juce::Slider::Rotary);
}

// The operating system the information box names: the tests' Wine prefix reports Windows 10
// (tests/host/with-wine.sh); elsewhere the version lookup is unavailable.
#if JUCE_WINDOWS
const char* const osName = "Windows 10";
#else
const char* const osName = "Unknown OS";
#endif

// The information box from the processor's last prepare.
struct PrepareCase
{
    const char* name;
    // With 0 inputs the processor is not prepared at all, and the text is that of a new one.
    int inputs, outputs, blockSize;
    double sampleRate;
    const char* tail;
};

class InfoBox : public MenuTest, public testing::WithParamInterface<PrepareCase>
{
};

TEST_P (InfoBox, TextFollowsTheLastPrepare)
{
    const auto& c = GetParam();
    // A processor made as the VST3 client makes it, so that its format reads "VST3".
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    // The processor takes its type when it is constructed, so the fixture's existing one cannot
    // serve here.
    OstrelProcessor vst3Processor;
    // The type set above would also apply to processors made later, so it is put back as soon as
    // this one exists.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    if (c.inputs > 0)
    {
        vst3Processor.setPlayConfigDetails (c.inputs, c.outputs, c.sampleRate, c.blockSize);
        vst3Processor.prepareToPlay (c.sampleRate, c.blockSize);
    }
    OstrelEditor vst3Editor (vst3Processor);
    // The processor's name and vendor come from the same JUCE calls at run time, so the whole text
    // can be compared on any machine.
    const auto expected = juce::String ("Plugin: Ostrel\nVersion: 3.0.0 BUILD 332\nFormat: VST3\n\nOS: ") + osName +
                          " (" + juce::SystemStats::getCpuModel() + " " + juce::SystemStats::getCpuVendor() +
                          ")\n\nHost: Unknown\n\n" + c.tail;
    EXPECT_EQ (vst3Editor.menu.pluginInfoText(), expected);
}

INSTANTIATE_TEST_SUITE_P (
    Prepares, InfoBox,
    testing::Values (PrepareCase{"Stereo48k512", 2, 2, 512, 48000.0,
                                 "Channel Config: 2-2\nBlocksize: 512 Samples\nSamplerate: 48000 Hz"},
                     PrepareCase{"Mono44k1", 1, 1, 256, 44100.0,
                                 "Channel Config: 1-1\nBlocksize: 256 Samples\nSamplerate: 44100 Hz"},
                     PrepareCase{"Truncated", 2, 2, 128, 88199.9,
                                 "Channel Config: 2-2\nBlocksize: 128 Samples\nSamplerate: 88199 Hz"},
                     PrepareCase{"BeforePrepare", 0, 0, 0, 0.0,
                                 "Channel Config: 0-0\nBlocksize: 0 Samples\nSamplerate: 0 Hz"}),
    [] (const testing::TestParamInfo<PrepareCase>& info) { return std::string (info.param.name); });

TEST_F (MenuTest, InfoBoxShowsANewPrepareWhenPickedAgain)
{
    // The same menu is asked twice, so the text must be read from the processor at each call and
    // not kept from the opening.
    auto& menu = openMenu();
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (menu.pluginInfoText().endsWith ("Samplerate: 48000 Hz"));
    processor.setPlayConfigDetails (1, 1, 96000.0, 64);
    processor.prepareToPlay (96000.0, 64);
    EXPECT_TRUE (menu.pluginInfoText().endsWith ("Channel Config: 1-1\nBlocksize: 64 Samples\nSamplerate: 96000 Hz"));
}

// The settings export of the editor's registry.
class Export : public MenuTest
{
protected:
    juce::File target() const { return folders.documents().getChildFile ("ostrel.h"); }
    // The folder has to exist before a test writes an old file into it or lists its content.
    void SetUp() override { target().getParentDirectory().createDirectory(); }
};

TEST_F (Export, DefaultProcessorGivesTheTwentyEightLines)
{
    openMenu().exportPresetTo (target());
    // The 19 sliders come first and the 7 buttons after them, in the order of the editor's
    // registries. With the heading and the empty line that makes 28 lines.
    const juce::String expected =
        "Preset for Ostrel\r\n\r\n"
        "Input Gain: 0.5\r\nOutput Gain: 0.5\r\nMode: 0.5\r\nMix: 1\r\n"
        "Low Filter Gain: 0.5\r\nLow Filter Freq: 0.5\r\nLow Filter Saturation: 0\r\n"
        "Low Medium Filter Gain: 0.5\r\nLow Medium Filter Freq: 0.5\r\n"
        "Low Medium Filter Saturation: 0\r\n"
        "Medium Filter Gain: 0.5\r\nMedium Filter Freq: 0.5\r\nMedium Filter Saturation: 0\r\n"
        "High Medium Filter Gain: 0.5\r\nHigh Medium Filter Freq: 0.5\r\n"
        "High Medium Filter Saturation: 0\r\n"
        "High Filter Gain: 0.5\r\nHigh Filter Freq: 0.5\r\nHigh Filter Saturation: 0\r\n"
        "Power: 1 On\r\nLF On: 1 On\r\nLowMidF On: 1 On\r\nMediumF On: 1 On\r\n"
        "HighMidF On: 1 On\r\nHighF On: 1 On\r\nAutoListen On: 0 Off\r\n";
    EXPECT_EQ (bytesOf (target()), expected);
    juce::StringArray lines;
    lines.addTokens (bytesOf (target()), "\n", {});
    EXPECT_EQ (lines.size(), 29) << "28 lines and the empty rest after the last line end";
}

TEST_F (Export, SmallValuesTakeTheExponentFormAndPowerOffItsChoiceName)
{
    auto& menu = openMenu();
    parameter (InputGain).setValueNotifyingHost (0.0000123f);
    parameter (Power).setValueNotifyingHost (0.0f);
    parameter (Mix).setValueNotifyingHost (0.1f);
    menu.exportPresetTo (target());
    const auto text = bytesOf (target());
    EXPECT_TRUE (text.contains ("\r\nInput Gain: 1.23e-05\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\nMix: 0.1\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\nPower: 0 Off\r\n")) << text;
    // Neither parameter has a control in the registries from which the export is made, so neither
    // gets a line.
    EXPECT_FALSE (text.contains ("VUMode"));
    EXPECT_FALSE (text.contains ("Listen Band"));
}

TEST_F (Export, OverwritesAnExistingFileWhole)
{
    // At 18 characters a line this is 3600 characters, far more than an export, so a write that
    // only covered the beginning would leave old text behind.
    ASSERT_TRUE (target().replaceWithText (juce::String::repeatedString ("older and longer\r\n", 200)));
    openMenu().exportPresetTo (target());
    EXPECT_TRUE (bytesOf (target()).startsWith ("Preset for Ostrel\r\n"));
    EXPECT_FALSE (bytesOf (target()).contains ("older"));
}

TEST_F (Export, CancelWritesNothing)
{
    // The documents folder is not empty under Wine: it is the prefix's home folder.
    const auto before = Testing::filesIn (target().getParentDirectory(), juce::File::findFilesAndDirectories);
    // An empty juce::File is what a file chooser returns when it is cancelled.
    openMenu().exportPresetTo (juce::File());
    EXPECT_EQ (Testing::filesIn (target().getParentDirectory(), juce::File::findFilesAndDirectories), before);
    EXPECT_FALSE (target().exists());
}

TEST_F (Export, FailedReplacementLeavesTheOldContent)
{
    // The null line ending keeps the "\n" as it is. The default would write "\r\n", and the last
    // comparison would fail.
    ASSERT_TRUE (target().replaceWithText ("OLD\n", false, false, nullptr));
    auto& menu = openMenu();
    {
        // The guard ends with this block, so the file is read back under normal conditions.
        Testing::ScopedFailingWrites failing (target(), 12);
        ASSERT_TRUE (failing.active());
        menu.exportPresetTo (target());
    }
    EXPECT_EQ (bytesOf (target()), "OLD\n");
}
} // namespace
