/*
 * Pins the text built from system and host details by exact comparison. osNameFor maps a version
 * record to a name and composePluginInfo lays out a filled PluginInfoValues, so both are fed from
 * tables and need no particular platform. The real lookup is tested apart, with one test for
 * Windows builds and another for the rest.
 */
#include "editor/PluginInfo.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Kesk;

namespace
{
struct OsCase
{
    juce::uint32 major, minor, build;
    const char* name;
};

class OsNameTable : public testing::TestWithParam<OsCase>
{
};

TEST_P (OsNameTable, NamesTheVersionRecord)
{
    const auto& c = GetParam();
    EXPECT_EQ (osNameFor ({c.major, c.minor, c.build}), c.name);
}

// Rows sit on both sides of a limit: with major version 10, build 21999 is still Windows 10 and
// 22000 is Windows 11. The row with build 0xffffffff needs an unsigned comparison, since as a
// signed number it would be -1 and fall below 22000. A pair with no name, such as 6.4 or 5.2,
// gives "Unknown OS".
INSTANTIATE_TEST_SUITE_P (Rows, OsNameTable,
                          testing::Values (OsCase{10, 0, 19045, "Windows 10"}, OsCase{10, 0, 21999, "Windows 10"},
                                           OsCase{10, 0, 22000, "Windows 11"}, OsCase{10, 0, 22631, "Windows 11"},
                                           OsCase{10, 5, 0xffffffffu, "Windows 11"}, OsCase{6, 3, 9600, "Windows 8.1"},
                                           OsCase{6, 2, 9200, "Windows 8.0"}, OsCase{6, 1, 7601, "Windows 7"},
                                           OsCase{6, 0, 6002, "Windows Vista"}, OsCase{5, 1, 2600, "Windows XP"},
                                           OsCase{5, 0, 2195, "Windows 2000"}, OsCase{6, 4, 0, "Unknown OS"},
                                           OsCase{5, 2, 3790, "Unknown OS"}, OsCase{11, 0, 0, "Unknown OS"},
                                           OsCase{0, 0, 0, "Unknown OS"}));

#if JUCE_WINDOWS
// RtlGetVersion, found in ntdll.dll at run time, names the running Windows (under Wine, the version
// its prefix is set to).
TEST (OsName, LookupNamesTheRunningWindows)
{
    const auto record = queryOsVersion();
    ASSERT_TRUE (record.has_value());
    EXPECT_GE (record->majorVersion, 5u);
    EXPECT_EQ (getOsName(), osNameFor (*record));
    EXPECT_TRUE (getOsName().startsWith ("Windows ")) << getOsName() << " for " << (int) record->majorVersion << "."
                                                      << (int) record->minorVersion << "." << (int) record->buildNumber;
    std::printf ("running on %s (%u.%u.%u)\n", getOsName().toRawUTF8(), (unsigned) record->majorVersion,
                 (unsigned) record->minorVersion, (unsigned) record->buildNumber);
}
#else
// With no version record, the name falls back to the text that an unmatched version gets.
TEST (OsName, LookupIsUnavailableOnThisPlatform)
{
    EXPECT_FALSE (queryOsVersion().has_value());
    EXPECT_EQ (getOsName(), "Unknown OS");
}
#endif

struct InfoCase
{
    // Becomes the last part of the test's name, so GoogleTest needs it unique and made of letters,
    // digits or underscores.
    const char* name;
    PluginInfoValues values;
    const char* text;
};

class InfoText : public testing::TestWithParam<InfoCase>
{
};

TEST_P (InfoText, ComposesTheLinesExactly) { EXPECT_EQ (composePluginInfo (GetParam().values), GetParam().text); }

// The rate is cut to whole hertz, not rounded: 88199.9 prints as 88199. Empty values keep their
// place, so an empty processor name leaves the space in "( AuthenticAMD)" and an empty format
// leaves the space after "Format:".
INSTANTIATE_TEST_SUITE_P (
    Cases, InfoText,
    testing::Values (
        InfoCase{"Stereo48k512",
                 {"VST3", "Windows 11", "Some CPU", "GenuineIntel", "Ableton Live", 2, 2, 512, 48000.0},
                 "Plugin: Ostrel\nVersion: 3.0.0 BUILD 332\nFormat: VST3\n\nOS: Windows 11 (Some CPU GenuineIntel)"
                 "\n\nHost: Ableton Live\n\nChannel Config: 2-2\nBlocksize: 512 Samples\nSamplerate: 48000 Hz"},
        InfoCase{"MonoTruncatedRate",
                 {"VST3", "Unknown OS", "", "AuthenticAMD", "Unknown", 1, 1, 64, 88199.9},
                 "Plugin: Ostrel\nVersion: 3.0.0 BUILD 332\nFormat: VST3\n\nOS: Unknown OS ( AuthenticAMD)"
                 "\n\nHost: Unknown\n\nChannel Config: 1-1\nBlocksize: 64 Samples\nSamplerate: 88199 Hz"},
        InfoCase{"BeforePrepare",
                 {"", "Unknown OS", "M", "V", "Unknown", 0, 0, 0, 0.0},
                 "Plugin: Ostrel\nVersion: 3.0.0 BUILD 332\nFormat: \n\nOS: Unknown OS (M V)"
                 "\n\nHost: Unknown\n\nChannel Config: 0-0\nBlocksize: 0 Samples\nSamplerate: 0 Hz"}),
    [] (const testing::TestParamInfo<InfoCase>& info) { return std::string (info.param.name); });
} // namespace
