// What the editor hands to the system, seen where the system receives it. Web addresses and the
// manual go to the system's opener: on Windows the shell (ShellExecute), which in the tests' Wine
// prefixes opens http and https addresses and PDF files with tests/host/record-opened.sh
// (tests/host/with-wine.sh); on Linux xdg-open, which these tests make that recorder too. On Windows
// the information box and the export's file chooser are the system's own dialog boxes.
#include "EditorFixture.h"
#include "Openings.h"

namespace juce
{
// The framework's own step of its message loop (what a host's loop does between events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace Kesk;
using Kesk::Testing::EditorOnScreen;

namespace
{
class OpenedBySystem : public EditorOnScreen
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (log().getParentDirectory().createDirectory().wasOk());
#if !JUCE_WINDOWS
        ASSERT_TRUE (juce::File (OSTREL_RECORDER).createSymbolicLink (bin.folder.getChildFile ("xdg-open"), true));
        path = std::make_unique<Testing::ScopedEnvironmentVariable> (
            "PATH", bin.folder.getFullPathName() + ":" + juce::String::fromUTF8 (std::getenv ("PATH")));
#endif
    }

    void TearDown() override
    {
        log().deleteFile();
        EditorOnScreen::TearDown();
    }

    // Asks the editor as the user does: a click on the banner or the menu's choice.
    void ask (const Testing::Opening& opening)
    {
        if (opening.menuItem == 0)
            click (editor->bannerButton.getBounds().getCentre(), left);
        else
            editor->menu.handleMenuResult (opening.menuItem);
    }

    // What the recorder received, one line per opening, once `count` lines arrived (or a minute went by:
    // on a busy machine Wine starts programs slowly) and half a second more, for a second one
    // that should not come.
    juce::StringArray opened (int count) const
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (lines().size() < count && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (20);
        juce::Thread::sleep (500);
        return lines();
    }

    juce::StringArray lines() const
    {
        juce::StringArray found;
        found.addLines (log().loadFileAsString());
        found.removeEmptyStrings();
        return found;
    }

    // The recorder writes through the Unix path, the test reads through its own (under Wine: Z:).
    const juce::String logName = "opened-" + juce::Uuid().toString() + ".log";
    juce::File log() const { return juce::File (OSTREL_OPENED_DIR_HERE).getChildFile (logName); }
    Testing::ScopedEnvironmentVariable logVariable{"OSTREL_OPENED_LOG",
                                                   juce::String (OSTREL_OPENED_DIR) + "/" + logName};
#if !JUCE_WINDOWS
    Testing::TemporaryFolder bin;
    std::unique_ptr<Testing::ScopedEnvironmentVariable> path;
#endif
};

class OpenedBySystemFor : public OpenedBySystem, public testing::WithParamInterface<Testing::Opening>
{
};

TEST_P (OpenedBySystemFor, TheAddressArrivesAsConfigured)
{
    ASSERT_FALSE (Testing::installedManual().exists());
    showEditor();
    ask (GetParam());
    EXPECT_EQ (opened (1), juce::StringArray (GetParam().address));
}

INSTANTIATE_TEST_SUITE_P (Openings, OpenedBySystemFor, testing::ValuesIn (Testing::openings()), Testing::nameOf);

#if JUCE_WINDOWS
TEST_F (OpenedBySystem, AnInstalledManualIsTheDocumentTheShellOpens)
{
    // The program-files folder of the process: 32-bit programs have their own.
    const auto programFiles = sizeof (void*) == 8 ? "C:\\Program Files" : "C:\\Program Files (x86)";
    ASSERT_EQ (Testing::installedManual().getFullPathName(),
               juce::String (programFiles) + "\\Talvenor\\Manuals\\Ostrel.pdf");
    Testing::ScopedInstalledManual manual ("%PDF-1.4 manual");
    ASSERT_TRUE (manual.installed);
    showEditor().menu.handleMenuResult (MenuItemId::OpenManual);
    EXPECT_EQ (opened (1), juce::StringArray (Testing::installedManual().getFullPathName()));
}

// Runs the message loop on the test's thread, the message thread, until `done` or a minute went by.
template <typename Condition>
void runMessageLoopUntil (Condition done)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (!done() && juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// The box is Windows' own modal dialog over the editor's window, titled with the product name; its
// text is the menu's, and names the Windows version (the tests' prefix reports Windows 10).
TEST_F (EditorOnScreen, InfoBoxIsTheSystemsDialogNamingTheWindowsVersion)
{
    auto& e = showEditor();
    Testing::DialogWatcher watcher ([] (void* window, const Testing::ShownDialog&)
                                    { Testing::DialogWatcher::pressButton (window, "OK"); });
    e.menu.handleMenuResult (MenuItemId::PluginInfo);
    runMessageLoopUntil ([&] { return !watcher.shown().empty(); });
    const auto shown = watcher.shown();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Ostrel");
    const auto text = e.menu.pluginInfoText();
    EXPECT_TRUE (text.contains ("\n\nOS: Windows 10 (")) << text;
    const bool shownText = std::any_of (shown[0].texts.begin(), shown[0].texts.end(),
                                        [&] (const juce::String& control) { return control.endsWith (": " + text); });
    EXPECT_TRUE (shownText) << shown[0].texts.joinIntoString ("\n----\n");
}

// "Save Preset..." is Windows' own save dialog, titled as the item and open in the Documents folder:
// a bare file name typed there and Save write the export into that folder.
TEST_F (EditorOnScreen, SavePresetIsTheSystemsSaveDialogInTheDocumentsFolder)
{
    auto& e = showEditor();
    const auto target = Testing::ScopedUserFolders::documents().getChildFile ("ostrel-preset.h");
    ASSERT_FALSE (target.exists());
    Testing::DialogWatcher watcher (
        [] (void* window, const Testing::ShownDialog&)
        {
            Testing::DialogWatcher::typeIntoEdit (window, "ostrel-preset.h");
            Testing::DialogWatcher::pressButton (window, "Save");
        });
    e.menu.handleMenuResult (MenuItemId::SavePreset);
    runMessageLoopUntil ([&] { return target.existsAsFile(); });
    const auto shown = watcher.shown();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Save Preset...");
    EXPECT_TRUE (Testing::bytesOf (target).startsWith ("Preset for Ostrel\r\n\r\nInput Gain: 0.5\r\n"))
        << shown[0].texts.joinIntoString ("\n");
}
#endif
} // namespace
