#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#if !JUCE_WINDOWS
#include <csignal>
#include <sys/resource.h>
#endif

namespace Kesk::Testing
{
// A fresh folder under the system's temporary folder, removed with everything in it. Named by a
// UUID: tests run in parallel processes.
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("ostrel-editor-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File folder;
};

#if JUCE_WINDOWS
// Windows has no limit on the size of the files a process writes. There a file fails to be written
// and replaced while another program holds it open without sharing it (ExclusiveHold.cpp).
class ScopedExclusiveHold
{
public:
    explicit ScopedExclusiveHold (const juce::File& file);
    ~ScopedExclusiveHold();
    bool holds() const { return handle != nullptr; }

private:
    void* handle = nullptr;
};
#else
// Limits the size of files this process may write, so that writes fail part-way even for root
// (permissions do not stop root). Writes past the limit return short counts instead of a signal.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        limiting = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }
    ~ScopedFileSizeLimit() { setrlimit (RLIMIT_FSIZE, &previous); }
    bool limits() const { return limiting; }

private:
    rlimit previous{};
    bool limiting = false;
};
#endif

// Makes writing and replacing `file` fail while it lives, by the platform's means: on Linux every file
// this process writes stops after `bytesAllowed` bytes; on Windows the file is held open by another
// program (so neither replaced nor appended to, whatever the size).
class ScopedFailingWrites
{
public:
    ScopedFailingWrites (const juce::File& file, long long bytesAllowed)
#if JUCE_WINDOWS
        : hold (file)
    {
        juce::ignoreUnused (bytesAllowed);
    }
    bool active() const { return hold.holds(); }

private:
    ScopedExclusiveHold hold;
#else
        : limit ((rlim_t) bytesAllowed)
    {
        juce::ignoreUnused (file);
    }
    bool active() const { return limit.limits(); }

private:
    ScopedFileSizeLimit limit;
#endif
};

// Sets an environment variable of this process, which the programs it starts inherit, and restores it.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const juce::String& value)
        : name (variableName)
    {
        if (const char* old = std::getenv (variableName))
            previous = juce::String::fromUTF8 (old);
        set (value);
    }
    ~ScopedEnvironmentVariable()
    {
        if (previous)
            set (*previous);
        else
            unset();
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    void set (const juce::String& value)
    {
#if JUCE_WINDOWS
        // Also the process's environment block, which CreateProcess hands on.
        _putenv_s (name.toRawUTF8(), value.toRawUTF8());
#else
        setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
#endif
    }
    void unset()
    {
#if JUCE_WINDOWS
        _putenv_s (name.toRawUTF8(), "");
#else
        unsetenv (name.toRawUTF8());
#endif
    }

    const juce::String name;
    std::optional<juce::String> previous;
};

#if JUCE_WINDOWS
// A dialog box of this process as the system shows it: its title and the texts of its controls.
struct ShownDialog
{
    juce::String title;
    juce::StringArray texts;
};

// Watches on a thread of its own for dialog boxes of this process (the system's message boxes and file
// dialogs, which run modal loops of their own); each one that appears is recorded and then `answer`
// is called from the watching thread with its window, which the answer closes through messages
// (WindowsDialogs.cpp).
class DialogWatcher
{
public:
    explicit DialogWatcher (std::function<void (void* window, const ShownDialog&)> answer);
    ~DialogWatcher();
    std::vector<ShownDialog> shown() const;

    // Presses the dialog's button with that text ("OK"; an "&" is left out), as a click does.
    static bool pressButton (void* window, const juce::String& text);
    // Types the text into the dialog's first visible, enabled edit field.
    static bool typeIntoEdit (void* window, const juce::String& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
#endif

// The files in a folder. Wine's ReplaceFileW (the Windows builds are tested under Wine) leaves an
// empty "rf<hex>.tmp" file of its own behind each time it fails; those are not counted there.
inline int filesIn (const juce::File& folder, int whatToLookFor = juce::File::findFiles)
{
    int count = 0;
    for (const auto& file : folder.findChildFiles (whatToLookFor, false, "*", juce::File::FollowSymlinks::no))
    {
#if JUCE_WINDOWS
        if (file.getFileName().matchesWildcard ("rf*.tmp", true) && file.getSize() == 0)
            continue;
#endif
        juce::ignoreUnused (file);
        ++count;
    }
    return count;
}

inline juce::String bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}
} // namespace Kesk::Testing
