// Kept apart: Xlib's macros (None, Bool, Status) collide with the framework's and GoogleTest's names.
#include <X11/Xlib.h>

namespace Kesk::TestHost
{
namespace
{
// Hosts ignore X errors; Xlib's default handler would end the process.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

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
