#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A loaded module's import slots, read from its image as the loader bound them, and calls through them
// as the module's own code makes them. Kept apart from the tests: the Windows headers' macros collide
// with the framework's and GoogleTest's names.
namespace Kesk::WindowsImports
{
struct Import
{
    std::string library; // as the module names it, e.g. "msvcrt.dll"
    std::string name;    // empty for an import by ordinal
    void* const* slot;
};

// The module loaded from this file (UTF-8 path), or null; null path: the program itself.
void* loadedModule (const char* path);
std::vector<Import> importsOf (void* module);

// What the system's library exports under that name, as the loader would bind it.
void* systemFunction (const std::string& library, const std::string& name);

// Whether the function allocates or releases memory (by its name); TLS slots, libraries, file
// descriptors and the like do not.
bool isMemoryFunction (const std::string& name);

enum class Kind
{
    unknown,
    allocates,         // the counting heap must count it
    releasesCounted,   // the C runtime's release: the counting heap follows it for its live blocks
    releasesUncounted, // releases blocks that change hands with the system: not followed
    exempt             // hands out an allocator object, allocates nothing itself
};
Kind kindOf (const std::string& name);

// Calls the allocator `name` of kind `allocates` through `function` (a slot's value), as its module
// would, and releases the result with the system's matching function; returns the bytes asked for, or
// -1 for an allocator this does not know.
long long allocateAndRelease (const std::string& name, void* function);

// The C runtime's malloc and free, called through the given functions.
void* callMalloc (void* malloc, std::size_t size);
void callFree (void* free, void* block);
} // namespace Kesk::WindowsImports
