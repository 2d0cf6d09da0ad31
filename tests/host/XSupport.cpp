#if defined(_WIN32)
namespace Kesk::TestHost
{
// Windows hosts have no Xlib to prepare (under Wine, Wine talks to the X server).
void prepareXlib() {}
} // namespace Kesk::TestHost
#else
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
} // namespace Kesk::TestHost
#endif
