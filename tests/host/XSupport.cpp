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
