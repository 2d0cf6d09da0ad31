#pragma once

#include <juce_core/juce_core.h>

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
        setrlimit (RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit() { setrlimit (RLIMIT_FSIZE, &previous); }

private:
    rlimit previous{};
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
