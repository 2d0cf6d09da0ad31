// Kept apart: the Windows headers' macros collide with the framework's and GoogleTest's names.
#include <windows.h>

#include <dxgi.h>
#include <psapi.h>

#include <cstdint>
#include <vector>

namespace Kesk::TestHost
{
// What the screen shows of a window's client area, read through GDI from the screen itself (the
// plug-in draws into a child window of the host's), as 0xAARRGGBB rows; empty on failure.
std::vector<std::uint32_t> grabWindowPixels (void* window, int& width, int& height)
{
    const auto handle = static_cast<HWND> (window);
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect (handle, &client) || !ClientToScreen (handle, &origin))
        return {};
    width = client.right - client.left;
    height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return {};

    std::vector<std::uint32_t> pixels;
    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr)
    {
        HGDIOBJ previous = SelectObject (memory, bitmap);
        if (BitBlt (memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY))
        {
            GdiFlush();
            const auto* first = static_cast<const std::uint32_t*> (bits);
            pixels.assign (first, first + (size_t) width * (size_t) height);
            for (auto& pixel : pixels)
                pixel |= 0xff000000u;
        }
        SelectObject (memory, previous);
        DeleteObject (bitmap);
    }
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return pixels;
}

// Whether the first output of the first adapter reports vertical blanks, which the framework's windows
// wait for before they repaint.
bool screenHasVerticalBlank()
{
    IDXGIFactory* factory = nullptr;
    if (FAILED (CreateDXGIFactory (__uuidof(IDXGIFactory), reinterpret_cast<void**> (&factory))))
        return false;
    bool blank = false;
    IDXGIAdapter* adapter = nullptr;
    if (factory->EnumAdapters (0, &adapter) == S_OK)
    {
        IDXGIOutput* output = nullptr;
        if (adapter->EnumOutputs (0, &output) == S_OK)
        {
            blank = output->WaitForVBlank() == S_OK;
            output->Release();
        }
        adapter->Release();
    }
    factory->Release();
    return blank;
}

void redrawNativeWindow (void* window)
{
    RedrawWindow (static_cast<HWND> (window), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

namespace
{
BOOL CALLBACK countChild (HWND, LPARAM count)
{
    ++*reinterpret_cast<int*> (count);
    return TRUE;
}

BOOL CALLBACK countIfOurs (HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId (window, &process);
    if (process == GetCurrentProcessId())
    {
        ++*reinterpret_cast<int*> (count);
        EnumChildWindows (window, countChild, count); // every descendant, not only the children
    }
    return TRUE;
}
} // namespace

// This process's top-level windows and their descendants. The other processes of the Wine prefix
// (other tests) share the window list, so it is filtered by process.
int countProcessWindows()
{
    int count = 0;
    if (!EnumWindows (countIfOurs, reinterpret_cast<LPARAM> (&count)))
        return -1;
    return count;
}

long processWorkingSetKilobytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof (counters);
    if (!GetProcessMemoryInfo (GetCurrentProcess(), &counters, sizeof (counters)))
        return 0;
    return (long) (counters.WorkingSetSize / 1024);
}
} // namespace Kesk::TestHost
