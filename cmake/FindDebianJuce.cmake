# Finds Debian's JUCE 7.0.5 package for every architecture.
#
# Debian installs one JUCE package (module sources plus the amd64 juceaide tool). Its
# JUCEConfigVersion.cmake refuses a configuration whose pointer size is 4, although the module sources
# build fine with -m32; so the 32-bit build includes the package's JUCEConfig.cmake directly.
# Cross builds for Windows search packages only in the Windows root, so they are told where it is;
# the package's amd64 juceaide then runs natively as the build-time tool.
set(OSTREL_JUCE_VERSION 7.0.5)
set(_ostrel_juce_cmake_dir /usr/lib/x86_64-linux-gnu/cmake/JUCE-${OSTREL_JUCE_VERSION})
if(NOT EXISTS ${_ostrel_juce_cmake_dir}/JUCEConfig.cmake)
    message(FATAL_ERROR "Debian's JUCE ${OSTREL_JUCE_VERSION} is not installed (${_ostrel_juce_cmake_dir})")
endif()
if(CMAKE_CROSSCOMPILING AND NOT JUCE_DIR)
    set(JUCE_DIR ${_ostrel_juce_cmake_dir})
endif()

if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # 32-bit MinGW: juce_win32_ComSmartPtr.h in 7.0.5 forces the framework's own __uuidof emulation
    # there ("(JUCE_MINGW && JUCE_32BIT) ||"), which does not compile (its specialisations land in
    # other namespaces) and would give Windows' own interfaces empty ids. MinGW-w64 has __uuidof,
    # and the framework declares its interfaces for it (__CRT_UUID_DECL), as on 64-bit MinGW. No
    # compiler option reaches that condition, so this build compiles a copy of the modules, made
    # once into the build tree, with exactly this one change (later JUCE versions dropped the clause):
    #   -#if (JUCE_MINGW && JUCE_32BIT) || (! defined (_MSC_VER) && ! defined (__uuidof))
    #   +#if (! defined (_MSC_VER) && ! defined (__uuidof))
    # Debian's installed files stay untouched.
    set(_ostrel_modules ${CMAKE_BINARY_DIR}/juce-modules)
    set(_ostrel_patched ${_ostrel_modules}/juce_core/native/juce_win32_ComSmartPtr.h)
    if(NOT EXISTS ${_ostrel_modules}/.ostrel-patched)
        file(REMOVE_RECURSE ${_ostrel_modules})
        file(COPY /usr/share/juce/modules/ DESTINATION ${_ostrel_modules})
        file(READ ${_ostrel_patched} _ostrel_text)
        set(_ostrel_old "#if (JUCE_MINGW && JUCE_32BIT) || (! defined (_MSC_VER) && ! defined (__uuidof))")
        set(_ostrel_new "#if (! defined (_MSC_VER) && ! defined (__uuidof))")
        string(REPLACE "${_ostrel_old}" "${_ostrel_new}" _ostrel_changed "${_ostrel_text}")
        if(_ostrel_changed STREQUAL _ostrel_text)
            message(FATAL_ERROR "${_ostrel_patched}: the line to change is not there")
        endif()
        file(WRITE ${_ostrel_patched} "${_ostrel_changed}")
        file(TOUCH ${_ostrel_modules}/.ostrel-patched)
    endif()

    # What the package's JUCEConfig.cmake does, with the copy in place of /usr/share/juce/modules.
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION /usr/lib/x86_64-linux-gnu/juce/juceaide)
    set(JUCE_MODULES_DIR ${_ostrel_modules} CACHE INTERNAL "The path to JUCE modules")
    include(${_ostrel_juce_cmake_dir}/JUCEModuleSupport.cmake)
    include(${_ostrel_juce_cmake_dir}/JUCEUtils.cmake)
    file(GLOB _ostrel_module_dirs LIST_DIRECTORIES true ${_ostrel_modules}/juce_*)
    foreach(_ostrel_module IN LISTS _ostrel_module_dirs)
        if(IS_DIRECTORY ${_ostrel_module})
            juce_add_module(${_ostrel_module} ALIAS_NAMESPACE juce)
        endif()
    endforeach()
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_package(JUCE ${OSTREL_JUCE_VERSION} CONFIG REQUIRED)
else()
    include(${_ostrel_juce_cmake_dir}/JUCEConfig.cmake)
endif()
