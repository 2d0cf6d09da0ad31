// Kept apart: the Windows headers' macros collide with the framework's and GoogleTest's names.
#include <windows.h>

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
} // namespace Kesk::TestHost
