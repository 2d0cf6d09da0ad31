# Finds Debian's JUCE 7.0.5 package for either architecture.
#
# Debian installs one JUCE package (module sources plus the amd64 juceaide tool). Its
# JUCEConfigVersion.cmake refuses a configuration whose pointer size is 4, although the module sources
# build fine with -m32; so the 32-bit build includes the package's JUCEConfig.cmake directly.
set(OSTREL_JUCE_VERSION 7.0.5)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_package(JUCE ${OSTREL_JUCE_VERSION} CONFIG REQUIRED)
else()
    set(_ostrel_juce_config /usr/lib/x86_64-linux-gnu/cmake/JUCE-${OSTREL_JUCE_VERSION}/JUCEConfig.cmake)
    if(NOT EXISTS ${_ostrel_juce_config})
        message(FATAL_ERROR "Debian's JUCE ${OSTREL_JUCE_VERSION} is not installed (${_ostrel_juce_config})")
    endif()
    include(${_ostrel_juce_config})
endif()
