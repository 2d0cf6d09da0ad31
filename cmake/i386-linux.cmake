# Toolchain for the 32-bit x86 bundle, built on an x86-64 Debian host against the :i386 libraries.
# Not a cross build as far as CMake is concerned: the same system, only -m32.
#
# SSE2 arithmetic instead of x87: x87 code computes with 80-bit intermediates (so results would differ
# from the 64-bit bundle), JUCE leaves JUCE_INTEL undefined without __SSE__ (so ScopedNoDenormals does
# nothing) and decaying filters then crawl through denormals.
set(_ostrel_i386_flags "-m32 -msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "${_ostrel_i386_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_ostrel_i386_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_LIBRARY_PATH /usr/lib/i386-linux-gnu /lib/i386-linux-gnu)
set(CMAKE_PREFIX_PATH /usr/lib/i386-linux-gnu/cmake)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(OSTREL_I386 ON CACHE BOOL "Building the 32-bit x86 bundle" FORCE)
