#pragma once

#include "editor/EditorSettings.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

namespace Kesk::Testing
{
// What the editor opens in the browser, one row per way of asking for it (menuItem 0: a click on the
// banner), with the address as the build sets it. The menu tests see it through the menu's hooks, the
// system tests where the system's opener receives it.
struct Opening
{
    const char* name;
    int menuItem;
    juce::String address;
};

inline std::vector<Opening> openings()
{
    return {{"Banner", 0, OSTREL_WEB_SITE_ADDRESS},
            {"CheckForUpdates", MenuItemId::CheckForUpdates, OSTREL_ACCOUNT_PAGE_ADDRESS},
            // With no manual installed.
            {"OpenManual", MenuItemId::OpenManual,
             juce::String (OSTREL_MANUAL_DOWNLOAD_ADDRESS) + "Talvenor_Ostrel_Manual.pdf"}};
}

inline std::vector<Opening> menuOpenings()
{
    auto rows = openings();
    rows.erase (rows.begin());
    return rows;
}

// GoogleTest shows a row by its name.
inline void PrintTo (const Opening& opening, std::ostream* out) { *out << opening.name; }

inline std::string nameOf (const testing::TestParamInfo<Opening>& info) { return info.param.name; }

// Where "Open Manual..." looks for the installed manual.
inline juce::File installedManual()
{
    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
        .getChildFile ("Talvenor")
        .getChildFile ("Manuals")
        .getChildFile ("Ostrel.pdf");
}

// A manual installed for one test, a file with that content or (empty content) a folder in its place;
// what it created goes afterwards. Only in the tests' Wine prefix: on Linux the place is under /usr.
class ScopedInstalledManual
{
public:
    explicit ScopedInstalledManual (const juce::String& content)
    {
        createdMakerFolder = !makerFolder().exists();
        if (content.isEmpty())
            installed = installedManual().createDirectory().wasOk();
        else
            installed = installedManual().getParentDirectory().createDirectory().wasOk() &&
                        installedManual().replaceWithText (content, false, false, nullptr);
    }
    ~ScopedInstalledManual()
    {
        if (createdMakerFolder)
            makerFolder().deleteRecursively();
        else
            installedManual().deleteRecursively();
    }

    ScopedInstalledManual (const ScopedInstalledManual&) = delete;
    ScopedInstalledManual& operator= (const ScopedInstalledManual&) = delete;

    bool installed = false;

private:
    static juce::File makerFolder() { return installedManual().getParentDirectory().getParentDirectory(); }
    bool createdMakerFolder = false;
};
} // namespace Kesk::Testing
