#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Kesk
{
// The operating system's version numbers, as Windows' RtlGetVersion reports them.
struct OsVersionRecord
{
    juce::uint32 majorVersion = 0;
    juce::uint32 minorVersion = 0;
    juce::uint32 buildNumber = 0;
};

// Asks the system for its version record; empty where the lookup is unavailable (every platform
// but Windows) or fails.
std::optional<OsVersionRecord> queryOsVersion();

// The name of a Windows version, "Unknown OS" for any other record.
juce::String osNameFor (const OsVersionRecord& record);

// The operating system's name for the information box: "Unknown OS" when it cannot be told.
juce::String getOsName();

// Everything the information box shows besides the product's fixed values.
struct PluginInfoValues
{
    juce::String format;
    juce::String osName;
    juce::String cpuModel;
    juce::String cpuVendor;
    juce::String host;
    int numInputs = 0;
    int numOutputs = 0;
    int blockSize = 0;
    double sampleRate = 0.0;
};

// The box's text, lines separated by single line feeds, ending in " Hz".
juce::String composePluginInfo (const PluginInfoValues& values);

inline constexpr const char* productName = "Ostrel";
inline constexpr const char* productVersion = "3.0.0";
inline constexpr int productBuildNumber = 332;
} // namespace Kesk
