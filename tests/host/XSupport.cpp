// Kept apart: Xlib's macros (None, Bool, Status) collide with the framework's and GoogleTest's names.
#include <X11/Xlib.h>

#include <vector>

namespace Kesk::TestHost
{
namespace
{
// Hosts ignore X errors; Xlib's default handler would end the process.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

// The windows below `window` that hold no windows of its own and sit inside another one: the embedded
// clients. Their sizes are added to `sizes` (width, height); with `notify`, each is sent
// XEMBED_EMBEDDED_NOTIFY naming its parent as the embedder.
void visitEmbeddedWindows (Display* display, Atom xembed, Window window, int depth, bool notify,
                           std::vector<int>& sizes)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    if (count == 0 && depth >= 2)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes (display, window, &attributes) != 0)
        {
            sizes.push_back (attributes.width);
            sizes.push_back (attributes.height);
        }
        if (notify)
        {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = xembed;
            event.xclient.format = 32;
            event.xclient.data.l[0] = CurrentTime;
            event.xclient.data.l[1] = 0; // XEMBED_EMBEDDED_NOTIFY
            event.xclient.data.l[3] = (long) parent;
            XSendEvent (display, window, False, NoEventMask, &event);
        }
    }
    for (unsigned int i = 0; i < count; ++i)
        visitEmbeddedWindows (display, xembed, children[i], depth + 1, notify, sizes);
    if (children != nullptr)
        XFree (children);
}
} // namespace

std::vector<int> embeddedWindowSizes (void* window, bool notify)
{
    std::vector<int> sizes;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return sizes;
    visitEmbeddedWindows (display, XInternAtom (display, "_XEMBED", False), (Window) (unsigned long) window, 0, notify,
                          sizes);
    XSync (display, False);
    XCloseDisplay (display);
    return sizes;
}

void prepareXlib()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}

int countWindowsBelowRoot()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return -1;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count);
    if (children != nullptr)
        XFree (children);
    XCloseDisplay (display);
    return (int) count;
}
} // namespace Kesk::TestHost
