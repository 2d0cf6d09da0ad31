#include <gtest/gtest.h>

#ifndef _WIN32
// After GoogleTest: Xlib's macros (None, Bool, Status) collide with its names.
#include <X11/Xlib.h>

namespace
{
// Without a window manager the framework sends a few requests that the server refuses; Xlib's
// default handler would end the process, as hosts never let it.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace
#endif

int main (int argc, char** argv)
{
#ifndef _WIN32
    XInitThreads();
    XSetErrorHandler (ignoreXError);
#endif
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
