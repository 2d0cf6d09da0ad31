/*
 * Tests the preset export from number text to the bytes on disk. formatExportNumber is checked
 * against a table, while writePresetExport gets the same four lines in each file test and the
 * result is read back from the folder, so line ends and leftovers show.
 */
#include "editor/PresetExport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Kesk;
using Kesk::Testing::bytesOf;

namespace
{
struct NumberCase
{
    double value;
    const char* text;
};

class ExportNumber : public testing::TestWithParam<NumberCase>
{
};

TEST_P (ExportNumber, SixSignificantDigitsGeneralForm)
{
    EXPECT_EQ (formatExportNumber (GetParam().value), GetParam().text);
}

// The form changes with size: 0.0001 stays plain while 0.0000123 takes an exponent, and 1234567 no
// longer fits six digits and becomes 1.23457e+06. 0.1f widened to double is about 0.1000000015,
// which six digits bring back to 0.1.
INSTANTIATE_TEST_SUITE_P (Values, ExportNumber,
                          testing::Values (NumberCase{1.0, "1"}, NumberCase{0.0, "0"}, NumberCase{0.5, "0.5"},
                                           NumberCase{0.30000001192, "0.3"}, NumberCase{0.123456789, "0.123457"},
                                           NumberCase{0.0000123, "1.23e-05"}, NumberCase{-24.0, "-24"},
                                           NumberCase{123456.7, "123457"}, NumberCase{1234567.0, "1.23457e+06"},
                                           NumberCase{(double) 0.1f, "0.1"}, NumberCase{0.0001, "0.0001"}));

class ExportFile : public testing::Test
{
protected:
    juce::File target() const { return temporary.folder.getChildFile ("preset.h"); }
    const juce::StringArray lines{"Preset for Ostrel", "", "Input Gain: 0.5", "Power: 1 On"};
    Testing::TemporaryFolder temporary;
};

TEST_F (ExportFile, EveryLineEndsInCrLf)
{
    writePresetExport (target(), lines);
    EXPECT_EQ (bytesOf (target()), "Preset for Ostrel\r\n\r\nInput Gain: 0.5\r\nPower: 1 On\r\n");
}

TEST_F (ExportFile, OverwritingLeavesOnlyTheNewText)
{
    // Far longer than the 51 bytes written next, so old text that survived would show at the end.
    ASSERT_TRUE (target().replaceWithText (juce::String::repeatedString ("old content\n", 100)));
    writePresetExport (target(), lines);
    EXPECT_EQ (bytesOf (target()), "Preset for Ostrel\r\n\r\nInput Gain: 0.5\r\nPower: 1 On\r\n");
}

TEST_F (ExportFile, CancelledChooserWritesNothing)
{
    // A default-constructed juce::File has an empty path and stands here for a cancelled choice.
    writePresetExport (juce::File(), lines);
    EXPECT_EQ (temporary.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (ExportFile, FailedReplacementStopsBeforeAnyLineIsAppended)
{
    ASSERT_TRUE (target().replaceWithText ("OLD\n", false, false, nullptr));
    {
        // The header needs 21 bytes; appending to the 4 old bytes would still work up to 12.
        Testing::ScopedFailingWrites failing (target(), 12);
        ASSERT_TRUE (failing.active());
        writePresetExport (target(), lines);
    }
    // Compared after the limit is lifted. A writer that went on after the failed header would have
    // added the two-byte blank line to OLD.
    EXPECT_EQ (bytesOf (target()), "OLD\n");
    EXPECT_EQ (Testing::filesIn (temporary.folder, juce::File::findFilesAndDirectories), 1);
}
} // namespace
