#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace Kesk::Testing
{
// The user's folders that the plug-in reads and writes (its settings under the application data, the
// export's start in the documents), fresh for one test.
// Linux: HOME points at a new temporary folder while the object lives, and both folders follow it.
// Windows: they are the user's own folders, one set per Wine prefix; the settings folder is removed
// before and after the test, and whatever the test added to the documents folder is deleted after it.
// Test programs that use it are registered with USER_FOLDERS, which on Windows gives their tests the
// CTest lock "user-folders", so that no two of them run at once in one tree.
class ScopedUserFolders
{
public:
    ScopedUserFolders()
    {
#if JUCE_WINDOWS
        settingsFolder().deleteRecursively();
        documentsBefore = documents().findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                      juce::File::FollowSymlinks::no);
#else
        home.createDirectory();
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
#endif
    }

    ~ScopedUserFolders()
    {
#if JUCE_WINDOWS
        settingsFolder().deleteRecursively();
        for (const auto& entry : documents().findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                             juce::File::FollowSymlinks::no))
            if (!documentsBefore.contains (entry))
                entry.deleteRecursively();
#else
        if (previousHome.isNotEmpty())
            setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
        home.deleteRecursively();
#endif
    }

    ScopedUserFolders (const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator= (const ScopedUserFolders&) = delete;

    static juce::File applicationData()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }
    static juce::File documents() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }
    static juce::File settingsFolder() { return applicationData().getChildFile ("Talvenor"); }
    static juce::File settingsFile() { return settingsFolder().getChildFile ("settings.json"); }

private:
#if JUCE_WINDOWS
    juce::Array<juce::File> documentsBefore;
#else
    // Named by a UUID: tests run in parallel processes.
    const juce::File home{juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("ostrel-test-home-" + juce::Uuid().toString())};
    juce::String previousHome;
#endif
};
} // namespace Kesk::Testing
