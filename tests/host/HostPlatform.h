#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kesk::TestHost
{
// What the test host needs of the operating system beside the framework, for the editor's tests:
// Linux talks to the X server, Windows to GDI and the process API (under Wine as well).

// One picture of what the screen shows of a desktop window's contents (X: ImageMagick's `import` of
// its X window; Windows: its client area read from the screen through GDI), also kept as a PNG in
// `file`; invalid on failure.
juce::Image grabWindow (juce::Component& window, const juce::File& file);

// Whether what a window asks to repaint reaches the screen by itself. The framework's Windows windows
// repaint on the screen's vertical blank (DXGI's WaitForVBlank); Wine 8 has none (that call is a stub
// there), so under Wine a window repaints only when the system redraws it.
bool repaintsReachTheScreen();

// Redraws a desktop window and all the windows inside it now, as the system does when it uncovers them.
void redrawWindow (juce::Component& window);

// How many windows the host process has: X: the top-level windows of the display (each test has an X
// server of its own); Windows: this process's top-level windows and all their descendants. -1 when
// it cannot be told.
int countHostWindows();

// The process's resident memory in kilobytes (Windows: its working set).
long residentKilobytes();

// Called first in main: Xlib is made thread-safe and its errors are ignored, as hosts do.
void preparePlatform();
} // namespace Kesk::TestHost
