// Kept apart: the Windows headers' macros collide with the framework's and GoogleTest's names.
#include "TestSupport.h"

#include <windows.h>

namespace Kesk::Testing
{
ScopedExclusiveHold::ScopedExclusiveHold (const juce::File& file)
{
    // No sharing at all: nobody else may read, write, rename or delete the file meanwhile.
    auto opened = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened != INVALID_HANDLE_VALUE)
        handle = opened;
}

ScopedExclusiveHold::~ScopedExclusiveHold()
{
    if (handle != nullptr)
        CloseHandle (handle);
}
} // namespace Kesk::Testing
