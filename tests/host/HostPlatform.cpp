/*
 * Gives the host tests one interface to window pictures, redraws, window counts and memory,
 * choosing the Windows or X way of each at compile time. On Windows the work is mostly forwarded
 * to native helpers; elsewhere it also uses a child process and /proc. A failed grab comes back as
 * an invalid image and an unreadable memory figure as 0, so callers must check what they get.
 */
#include "HostPlatform.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#if !JUCE_WINDOWS
#include <unistd.h>
#endif

namespace Kesk::TestHost
{
// The native halves, compiled apart (XSupport.cpp, WindowsSupport.cpp): the Xlib and Windows headers'
// macros collide with the framework's and GoogleTest's names.
#if JUCE_WINDOWS
std::vector<std::uint32_t> grabWindowPixels (void* window, int& width, int& height);
bool screenHasVerticalBlank();
void redrawNativeWindow (void* window);
int countProcessWindows();
long processWorkingSetKilobytes();
#else
int countWindowsBelowRoot();
void prepareXlib();
#endif

juce::Image grabWindow (juce::Component& window, const juce::File& file)
{
    // An old picture is removed first, so that a failed grab cannot be read as a new one.
    file.deleteFile();
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return {};
#if JUCE_WINDOWS
    int width = 0, height = 0;
    const auto pixels = grabWindowPixels (peer->getNativeHandle(), width, height);
    if (pixels.empty())
        return {};
    juce::Image image (juce::Image::ARGB, width, height, false);
    {
        // This scope ends the write access before the image is encoded below.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        // Pixels lie row by row without gaps: at width 1280, x = 5 and y = 2 is index 2565.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                data.setPixelColour (x, y, juce::Colour (pixels[(size_t) y * (size_t) width + (size_t) x]));
    }
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream (image, out))
        return {};
    return image;
#else
    const auto id = (juce::pointer_sized_uint) peer->getNativeHandle();
    juce::ChildProcess import;
    if (!import.start (juce::StringArray{"import", "-window", "0x" + juce::String::toHexString ((juce::int64) id),
                                         file.getFullPathName()}))
        return {};
    // The host keeps dispatching while the server answers.
    while (import.isRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // If import wrote no picture, loading gives an invalid image.
    return juce::ImageFileFormat::loadFrom (file);
#endif
}

bool repaintsReachTheScreen()
{
#if JUCE_WINDOWS
    static const bool verticalBlank = screenHasVerticalBlank();
    return verticalBlank;
#else
    return true;
#endif
}

void redrawWindow (juce::Component& window)
{
#if JUCE_WINDOWS
    if (auto* peer = window.getPeer())
        redrawNativeWindow (peer->getNativeHandle());
#else
    // The X server has no deferred repaints to force: the window repaints itself.
    window.repaint();
#endif
}

int countHostWindows()
{
#if JUCE_WINDOWS
    return countProcessWindows();
#else
    return countWindowsBelowRoot();
#endif
}

long residentKilobytes()
{
#if JUCE_WINDOWS
    return processWorkingSetKilobytes();
#else
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }
    // Pages to kilobytes: 1000 resident pages of 4096 bytes give 1000 * 4 = 4000.
    return resident * (sysconf (_SC_PAGESIZE) / 1024);
#endif
}

void preparePlatform()
{
#if !JUCE_WINDOWS
    prepareXlib();
#endif
}
} // namespace Kesk::TestHost
