/*
 * Composes the text of the information box and works out the operating system's name for it.
 * getOsName asks queryOsVersion for the version numbers and has osNameFor look them up in osNames;
 * a failed query and a record without a matching row both end in "Unknown OS".
 */
#include "editor/PluginInfo.h"

#if JUCE_WINDOWS
#include <windows.h>
#endif

namespace Kesk
{
namespace
{
struct OsNameRow
{
    juce::uint32 major;
    int minor; // -1: any minor version
    juce::uint32 buildsFrom;
    juce::uint32 buildsBelow;
    const char* name;
};

constexpr juce::uint32 anyBuild = 0xffffffffu;

// First matching row wins.
constexpr OsNameRow osNames[] = {
    {10, -1, 0, 22000, "Windows 10"},   {10, -1, 22000, anyBuild, "Windows 11"}, {6, 3, 0, anyBuild, "Windows 8.1"},
    {6, 2, 0, anyBuild, "Windows 8.0"}, {6, 1, 0, anyBuild, "Windows 7"},        {6, 0, 0, anyBuild, "Windows Vista"},
    {5, 1, 0, anyBuild, "Windows XP"},  {5, 0, 0, anyBuild, "Windows 2000"},
};
} // namespace

juce::String osNameFor (const OsVersionRecord& record)
{
    for (const auto& row : osNames)
    {
        // The sign is tested first, since -1 cast to unsigned would match no real minor version.
        const bool minorMatches = row.minor < 0 || record.minorVersion == (juce::uint32) row.minor;
        // The upper bound is exclusive: build 21999 of version 10 gives Windows 10 and 22000 gives
        // Windows 11. With anyBuild there is no upper bound.
        const bool buildMatches = record.buildNumber >= row.buildsFrom &&
                                  (row.buildsBelow == anyBuild || record.buildNumber < row.buildsBelow);
        if (record.majorVersion == row.major && minorMatches && buildMatches)
            return row.name;
    }
    return "Unknown OS";
}

std::optional<OsVersionRecord> queryOsVersion()
{
#if JUCE_WINDOWS
    // RtlGetVersion reports the true version, unaffected by the host's compatibility manifest.
    struct VersionInfo
    {
        ULONG size, major, minor, build, platform;
        WCHAR servicePack[128];
    };
    // Five 4-byte ULONGs and 128 2-byte characters make 20 + 256 = 276 bytes.
    static_assert (sizeof (VersionInfo) == 276, "RTL_OSVERSIONINFOW is 276 bytes");
    using RtlGetVersionFunction = LONG (WINAPI*) (VersionInfo*);
    // GetModuleHandleW adds no reference to the module, so there is nothing to release.
    auto* ntdll = GetModuleHandleW (L"ntdll.dll");
    if (ntdll == nullptr)
        return std::nullopt;
    // GetProcAddress answers a generic function pointer; the detour through void* says so.
    auto* procedure = reinterpret_cast<void*> (GetProcAddress (ntdll, "RtlGetVersion"));
    if (procedure == nullptr)
        return std::nullopt;
    auto* rtlGetVersion = reinterpret_cast<RtlGetVersionFunction> (procedure);
    VersionInfo info{};
    // The call reads this size to tell which structure it was given, so it is set first.
    info.size = sizeof (VersionInfo);
    if (rtlGetVersion (&info) != 0)
        return std::nullopt;
    return OsVersionRecord{info.major, info.minor, info.build};
#else
    return std::nullopt;
#endif
}

juce::String getOsName()
{
    if (const auto record = queryOsVersion())
        return osNameFor (*record);
    return "Unknown OS";
}

juce::String composePluginInfo (const PluginInfoValues& values)
{
    // The leading juce::String makes each + join text; two plain char pointers cannot be added.
    // The cast drops a fraction of the sample rate, so 44100.5 shows as 44100.
    return juce::String ("Plugin: ") + productName + "\nVersion: " + productVersion + " BUILD " +
           juce::String (productBuildNumber) + "\nFormat: " + values.format + "\n\nOS: " + values.osName + " (" +
           values.cpuModel + " " + values.cpuVendor + ")" + "\n\nHost: " + values.host +
           "\n\nChannel Config: " + juce::String (values.numInputs) + "-" + juce::String (values.numOutputs) +
           "\nBlocksize: " + juce::String (values.blockSize) + " Samples" +
           "\nSamplerate: " + juce::String ((int) values.sampleRate) + " Hz";
}
} // namespace Kesk
