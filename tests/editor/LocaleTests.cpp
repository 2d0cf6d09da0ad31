// What the editor writes (the settings file, the settings export, the information box) is the same
// in a host whose locale writes numbers with a decimal comma.
#include "EditorFixture.h"

#include "tests/CommaLocale.h"

using namespace Kesk;
using Kesk::Testing::bytesOf;
using Kesk::Testing::underCommaLocale;

namespace
{
// Each test does the same work in the ordinary locale and inside underCommaLocale. One that
// compared only the two runs would pass if both were wrong alike, so each also checks a literal
// text.
class EditorLocale : public Testing::EditorTest
{
protected:
    juce::File exportFile() const { return folders.documents().getChildFile ("ostrel.h"); }

    // The file's bytes after each of the eleven setting choices, from the first to the last.
    juce::StringArray settingsFileAfterEachChoice()
    {
        // The second run must start without a file, as the first did. Otherwise it would open with
        // circular, low and xxl left over, and its first entry would differ.
        settingsFile().deleteFile();
        auto& menu = openEditor().menu;
        juce::StringArray files;
        for (int id = MenuItemId::KnobModeLinear; id <= MenuItemId::GuiSizeXXL; ++id)
        {
            menu.handleMenuResult (id);
            files.add (bytesOf (settingsFile()));
        }
        // Closing the editor here makes the next run open a new one, which reads its settings from
        // the file.
        editor.reset();
        return files;
    }

    juce::String exportText()
    {
        exportFile().getParentDirectory().createDirectory();
        exportFile().deleteFile();
        openEditor().menu.exportPresetTo (exportFile());
        editor.reset();
        return bytesOf (exportFile());
    }
};

TEST_F (EditorLocale, SettingsFileBytesAreTheClassicLocales)
{
    const auto classic = settingsFileAfterEachChoice();
    ASSERT_EQ (classic.size(), 11);
    // The last choice of each group stays: item 2 of 1 to 2, item 5 of 3 to 5, item 11 of 6 to 11.
    EXPECT_EQ (classic[10], "{\r\n  \"knob_mode\": \"circular\",\r\n  \"knob_sensitivity\": \"low\",\r\n"
                            "  \"gui_size\": \"xxl\"\r\n}");
    EXPECT_EQ (underCommaLocale ([this] { return settingsFileAfterEachChoice(); }), classic);
}

TEST_F (EditorLocale, NumbersInTheSettingsFileLeadToTheDefaultsAsInTheClassicLocale)
{
    // Each value is a number where the file normally holds a string, and its decimal point is what
    // a comma locale could read differently.
    writeSettings (R"({"knob_mode": 2.5, "knob_sensitivity": 0.5, "gui_size": 1.5})");
    const auto ids = [this]
    {
        auto& menu = openEditor().menu;
        const auto read = juce::String (menu.getKnobMode()) + " " + juce::String (menu.getKnobSensitivity()) + " " +
                          juce::String (menu.getGuiSize());
        editor.reset();
        return read;
    };
    EXPECT_EQ (underCommaLocale (ids), "1 3 8");
    EXPECT_EQ (ids(), "1 3 8");
}

TEST_F (EditorLocale, ExportIsTheClassicLocales)
{
    // The values cover the exponent form and the rounding to six significant digits, where one
    // third becomes 0.333333.
    parameter (InputGain).setValueNotifyingHost (0.0000123f);
    parameter (Mix).setValueNotifyingHost (0.1f);
    parameter (Mode).setValueNotifyingHost (0.466122f);
    parameter (LowFilterFreq).setValueNotifyingHost (1.0f / 3.0f);
    parameter (HighFilterSaturation).setValueNotifyingHost (0.999f);
    // Power is not among the lines looked for below; the comparison of the two whole texts covers
    // it.
    parameter (Power).setValueNotifyingHost (0.0f);

    const auto classic = exportText();
    for (const char* line : {"\r\nInput Gain: 1.23e-05\r\n", "\r\nMix: 0.1\r\n", "\r\nMode: 0.466122\r\n",
                             "\r\nLow Filter Freq: 0.333333\r\n", "\r\nHigh Filter Saturation: 0.999\r\n"})
        EXPECT_TRUE (classic.contains (line)) << classic;
    EXPECT_EQ (underCommaLocale ([this] { return exportText(); }), classic);
}

TEST_F (EditorLocale, InfoBoxTextIsTheClassicLocales)
{
    // The fractional rate shows that the text cuts off the decimals: rounding would give 88200.
    processor.setPlayConfigDetails (2, 2, 88199.9, 1024);
    processor.prepareToPlay (88199.9, 1024);
    const auto text = [this]
    {
        const auto info = openEditor().menu.pluginInfoText();
        editor.reset();
        return info;
    };
    const auto classic = text();
    EXPECT_TRUE (classic.endsWith ("Channel Config: 2-2\nBlocksize: 1024 Samples\nSamplerate: 88199 Hz")) << classic;
    EXPECT_EQ (underCommaLocale (text), classic);
}
} // namespace
