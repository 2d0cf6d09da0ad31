# Shared by the two Windows toolchains (x86_64-w64-mingw32.cmake, i686-w64-mingw32.cmake): Debian's
# posix-thread MinGW-w64 compilers, whose std::thread and std::mutex the framework needs.
#
# libgcc, libstdc++ and winpthread are linked statically, so a DLL or test program needs nothing
# beside it but the system's own DLLs. Build-time tools (juceaide, the artwork generator) stay native:
# programs are never searched in the Windows root.
#
# OSTREL_WINDOWS_LIBS: the folder holding <triple>/ with the static libpng and libjpeg that
# scripts/windows-libs.sh builds (Debian has no MinGW packages of them).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${OSTREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTREL_MINGW_TRIPLE}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OSTREL_WINDOWS_LIBS)
set(CMAKE_FIND_ROOT_PATH /usr/${OSTREL_MINGW_TRIPLE})
if(OSTREL_WINDOWS_LIBS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${OSTREL_WINDOWS_LIBS}/${OSTREL_MINGW_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_ostrel_static_runtime "-static-libgcc -static-libstdc++ -static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_ostrel_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_ostrel_static_runtime} ${_ostrel_mingw_dll_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_ostrel_static_runtime} ${_ostrel_mingw_dll_flags}")
set(CMAKE_C_FLAGS_INIT "${_ostrel_mingw_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_ostrel_mingw_flags}")
