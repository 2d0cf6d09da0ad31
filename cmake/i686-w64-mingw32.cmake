# Toolchain for the 32-bit x86 Windows bundle (Contents/x86-win), cross-built with MinGW-w64.
#
# SSE2 arithmetic instead of x87, for the same reasons as the 32-bit Linux bundle (see i386-linux.cmake).
# DLL exports lose their stdcall decoration ("GetPluginFactory@0"), or hosts would not find them.
set(CMAKE_SYSTEM_PROCESSOR X86)
set(OSTREL_MINGW_TRIPLE i686-w64-mingw32)
set(_ostrel_mingw_flags "-msse2 -mfpmath=sse")
set(_ostrel_mingw_dll_flags "-Wl,--kill-at")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
