# JUCE modules are interface libraries that add their sources to whoever links them. A target that
# compiles them once (the plug-in's shared code, the test host library) links them PRIVATE and passes
# their include paths and definitions on with this function, so its users compile no framework code.
function(ostrel_expose_juce target)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction()

# Debian's JUCE is the "+ds" repackaging: it decodes images with the system's libpng and libjpeg and
# inflates with the system's zlib, which must then be on the final link line.
# On Windows they are linked statically (MinGW's zlib also ships an import library, which would
# make the DLL depend on zlib1.dll).
function(ostrel_link_image_libraries target)
    if(WIN32)
        set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
    endif()
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    find_package(ZLIB REQUIRED)
    target_link_libraries(${target} PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endfunction()

# Warnings for the project's own sources only; the framework's module sources compile quietly.
set(OSTREL_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wno-sign-conversion)
function(ostrel_warn)
    set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS "${OSTREL_WARNINGS}")
endfunction()
