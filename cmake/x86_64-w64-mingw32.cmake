# Toolchain for the x86-64 Windows bundle (Contents/x86_64-win), cross-built with MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(OSTREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(_ostrel_mingw_flags "")
set(_ostrel_mingw_dll_flags "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
