/*
 * Reads the import tables of a module already mapped into this process, sorts imported names by
 * what they do with memory, and calls allocators through a given address. importsOf walks the
 * image and yields the address of each slot; the value in a slot is what allocateAndRelease,
 * callMalloc and callFree take. isMemoryFunction is a broad match on parts of a name, while kindOf
 * looks the exact name up in a fixed table. Library handles come from GetModuleHandle, which loads
 * nothing and adds no reference, so a library has to be loaded beforehand.
 */
#include "WindowsImports.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <cstring>
#include <map>

namespace Kesk::WindowsImports
{
void* loadedModule (const char* path)
{
    if (path == nullptr)
        return GetModuleHandleW (nullptr);
    // The length -1 makes the conversion include the terminating null. A path that needs more than
    // MAX_PATH characters with its null makes the conversion return 0, and the result is null, as
    // for a module that is not loaded.
    std::wstring wide (MAX_PATH, L'\0');
    const int length = MultiByteToWideChar (CP_UTF8, 0, path, -1, wide.data(), (int) wide.size());
    return length > 0 ? GetModuleHandleW (wide.c_str()) : nullptr;
}

std::vector<Import> importsOf (void* module)
{
    std::vector<Import> imports;
    auto* base = static_cast<BYTE*> (module);
    // A module handle is the address of its image, and the offsets in the headers are relative to
    // it, so each is added to base. The headers are read straight away, so the module must not be
    // null.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return imports;
    for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + directory.VirtualAddress);
         import->Name != 0; ++import)
    {
        // Names and slots run in parallel, one entry per function, up to a zero entry. The loader
        // overwrites the FirstThunk entries with function addresses, so the names come from
        // OriginalFirstThunk where there is one.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*> (
            base + (import->OriginalFirstThunk != 0 ? import->OriginalFirstThunk : import->FirstThunk));
        // Points into the module's own image, so a slot is valid only while that module stays
        // loaded.
        auto* const* slot = reinterpret_cast<void* const*> (base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slot)
        {
            std::string name;
            // An import by ordinal holds a flag bit and a number instead of an offset, so it must
            // not be followed to a name; the name stays empty.
            if (!IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                name = reinterpret_cast<const char*> (
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData)->Name);
            imports.push_back ({reinterpret_cast<const char*> (base + import->Name), name, slot});
        }
    }
    return imports;
}

void* systemFunction (const std::string& library, const std::string& name)
{
    HMODULE module = GetModuleHandleA (library.c_str());
    return module != nullptr ? reinterpret_cast<void*> (GetProcAddress (module, name.c_str())) : nullptr;
}

namespace
{
// The table is wider than allocateAndRelease: HeapAlloc, for one, is listed as allocating here but
// gets -1 there.
const std::map<std::string, Kind> kinds{
    {"malloc", Kind::allocates},
    {"calloc", Kind::allocates},
    {"realloc", Kind::allocates},
    {"_strdup", Kind::allocates},
    {"_wcsdup", Kind::allocates},
    {"HeapAlloc", Kind::allocates},
    {"HeapReAlloc", Kind::allocates},
    {"GlobalAlloc", Kind::allocates},
    {"GlobalReAlloc", Kind::allocates},
    {"LocalAlloc", Kind::allocates},
    {"LocalReAlloc", Kind::allocates},
    {"CoTaskMemAlloc", Kind::allocates},
    {"CoTaskMemRealloc", Kind::allocates},
    {"SysAllocString", Kind::allocates},
    {"SysAllocStringLen", Kind::allocates},
    {"SysAllocStringByteLen", Kind::allocates},
    {"SysReAllocString", Kind::allocates},
    {"SysReAllocStringLen", Kind::allocates},
    {"SafeArrayCreate", Kind::allocates},
    {"SafeArrayCreateVector", Kind::allocates},
    {"free", Kind::releasesCounted},
    {"HeapFree", Kind::releasesUncounted},
    {"GlobalFree", Kind::releasesUncounted},
    {"LocalFree", Kind::releasesUncounted},
    {"CoTaskMemFree", Kind::releasesUncounted},
    {"SysFreeString", Kind::releasesUncounted},
    {"SafeArrayDestroy", Kind::releasesUncounted},
    {"freeaddrinfo", Kind::releasesUncounted}, // what getaddrinfo made inside the system
    {"FreeEnvironmentStringsW", Kind::releasesUncounted},
    {"TlsAlloc", Kind::exempt},
    {"TlsFree", Kind::exempt},
    {"FlsAlloc", Kind::exempt},
    {"FlsFree", Kind::exempt},
    {"SHGetMalloc", Kind::exempt}, // the shell's allocator; the folder chooser only frees through it
};
} // namespace

bool isMemoryFunction (const std::string& name)
{
    // These contain "Free" and would match below, so they have to be ruled out first.
    static const char* const notMemory[] = {"FreeLibrary",         "FreeLibraryAndExitThread",
                                            "GetDiskFreeSpaceExW", "GetDiskFreeSpaceW",
                                            "FreeConsole",         "FreeResource"};
    for (const char* other : notMemory)
        if (name == other)
            return false;
    // By case: "GlobalLock" holds no allocator.
    for (const char* part : {"alloc", "Alloc", "free", "Free", "sdup", "SafeArrayCreate", "SafeArrayDestroy"})
        if (name.find (part) != std::string::npos)
            return true;
    return false;
}

Kind kindOf (const std::string& name)
{
    // A name that isMemoryFunction accepts can still be unknown here: "_aligned_malloc" contains
    // "alloc" but is not in the table.
    const auto found = kinds.find (name);
    return found != kinds.end() ? found->second : Kind::unknown;
}

namespace
{
template <typename Function>
Function as (void* function)
{
    // The function type also carries the calling convention, which on 32-bit x86 differs between
    // the C runtime and the Windows API, so it must be the type of the real function.
    return reinterpret_cast<Function> (function);
}

// The system's own, never counted: for what the calls below need after. Plain C strings: this runs
// while the caller counts, and a long std::string allocates.
template <typename Function>
Function system (const char* library, const char* name)
{
    // Null when the library is not loaded or does not export the name. The calls below use the
    // result at once, so both must hold.
    HMODULE module = GetModuleHandleA (library);
    return as<Function> (module != nullptr ? reinterpret_cast<void*> (GetProcAddress (module, name)) : nullptr);
}
} // namespace

long long allocateAndRelease (const std::string& name, void* function)
{
    // Through this program's own free, which the counting heap follows too.
    const auto crtFree = [] (void* block) { ::free (block); };
    if (name == "malloc")
    {
        crtFree (as<decltype (&::malloc)> (function) (40));
        return 40;
    }
    if (name == "calloc")
    {
        crtFree (as<decltype (&::calloc)> (function) (6, 8));
        return 48;
    }
    if (name == "realloc")
    {
        // The starting block comes from the uncounted malloc, which leaves the growth from 8 to
        // 4000 bytes as the one counted allocation.
        void* block = system<decltype (&::malloc)> ("msvcrt.dll", "malloc") (8);
        crtFree (as<decltype (&::realloc)> (function) (block, 4000));
        return 4000;
    }
    if (name == "_strdup")
    {
        // Seven letters and the terminating null make 8 bytes; the wide copy below takes 8 times
        // 2, or 16.
        crtFree (as<decltype (&::_strdup)> (function) ("counted"));
        return 8;
    }
    if (name == "_wcsdup")
    {
        crtFree (as<decltype (&::_wcsdup)> (function) (L"counted"));
        return 8 * sizeof (wchar_t);
    }
    if (name == "GlobalAlloc")
    {
        system<decltype (&::GlobalFree)> ("kernel32.dll",
                                          "GlobalFree") (as<decltype (&::GlobalAlloc)> (function) (GMEM_MOVEABLE, 300));
        return 300;
    }
    if (name == "CoTaskMemAlloc")
    {
        system<decltype (&::CoTaskMemFree)> ("ole32.dll",
                                             "CoTaskMemFree") (as<decltype (&::CoTaskMemAlloc)> (function) (72));
        return 72;
    }
    if (name == "SysAllocString")
    {
        system<decltype (&::SysFreeString)> ("oleaut32.dll", "SysFreeString") (
            as<decltype (&::SysAllocString)> (function) (L"counted"));
        // The length without the terminating null, 7 times 2 or 14 bytes, unlike the wide copy
        // above, which counts it.
        return 7 * sizeof (OLECHAR);
    }
    if (name == "SafeArrayCreateVector")
    {
        system<decltype (&::SafeArrayDestroy)> ("oleaut32.dll", "SafeArrayDestroy") (
            as<decltype (&::SafeArrayCreateVector)> (function) (VT_R8, 0, 5));
        // Five elements of eight bytes give 40; the array's descriptor is not part of that number.
        return 5 * sizeof (double);
    }
    return -1;
}

// The parameter hides the C function of the same name, hence the leading colons in the type.
void* callMalloc (void* malloc, std::size_t size) { return as<decltype (&::malloc)> (malloc) (size); }
void callFree (void* free, void* block) { as<decltype (&::free)> (free) (block); }
} // namespace Kesk::WindowsImports
