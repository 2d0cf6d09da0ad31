// The counting heap on Windows. A Windows program has no symbol interposition: each module calls the
// allocators of the system's DLLs through its own import address table. The test program and every
// module loaded into it from outside the Windows folder (the plug-in DLL) get the slots of the
// allocation functions below pointed at counting wrappers, which forward to the system's functions:
// the program before its other static constructors, a DLL when the loader reports it (Wine's loader
// does so once the DLL's imports are bound, right before its entry point and static constructors
// run). The plug-in links libstdc++, libgcc (emulated thread_local storage) and winpthread
// statically; they allocate through the same slots. The system's own DLLs are left alone: what they
// allocate inside is not counted.
#include "CountingAllocator.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace
{
// Created for a thread by its first ScopedThreadCount and freed when the thread ends.
using Kesk::CountingAllocator::ThreadCount;

// The system's functions, resolved once before any slot points elsewhere.
struct Originals
{
    decltype (&::malloc) malloc;
    decltype (&::calloc) calloc;
    decltype (&::realloc) realloc;
    decltype (&::free) free;
    decltype (&::_strdup) strdup;
    decltype (&::_wcsdup) wcsdup;
    decltype (&::_msize) msize;
    decltype (&::HeapAlloc) heapAlloc;
    decltype (&::HeapReAlloc) heapReAlloc;
    decltype (&::GlobalAlloc) globalAlloc;
    decltype (&::GlobalReAlloc) globalReAlloc;
    decltype (&::LocalAlloc) localAlloc;
    decltype (&::LocalReAlloc) localReAlloc;
    decltype (&::CoTaskMemAlloc) coTaskMemAlloc;
    decltype (&::CoTaskMemRealloc) coTaskMemRealloc;
    decltype (&::SysAllocString) sysAllocString;
    decltype (&::SysAllocStringLen) sysAllocStringLen;
    decltype (&::SysAllocStringByteLen) sysAllocStringByteLen;
    decltype (&::SysReAllocString) sysReAllocString;
    decltype (&::SysReAllocStringLen) sysReAllocStringLen;
    decltype (&::SafeArrayCreate) safeArrayCreate;
    decltype (&::SafeArrayCreateVector) safeArrayCreateVector;
};

Originals original{};
DWORD threadSlot = FLS_OUT_OF_INDEXES;
// Live blocks of the C runtime's heap only: blocks of the Windows allocators change hands with the
// system (clipboard memory, strings handed to UI Automation, FormatMessage buffers freed here).
std::atomic<long long> live{0};
std::atomic<long long> liveSize{0};

void WINAPI releaseThreadCount (void* data) { original.free (data); }

// Counts an allocation on the calling thread. FlsGetValue clears the thread's last error, which the
// caller of a Windows allocator may be about to read.
void noteAllocation (std::size_t size)
{
    const DWORD error = GetLastError();
    if (auto* count = static_cast<ThreadCount*> (FlsGetValue (threadSlot)); count != nullptr && count->active)
        count->add (size);
    SetLastError (error);
}

template <typename Result>
Result noted (Result result, std::size_t size)
{
    if (result != nullptr)
        noteAllocation (size);
    return result;
}

void* crtBlock (void* block, std::size_t size)
{
    if (block == nullptr)
        return nullptr;
    live.fetch_add (1, std::memory_order_relaxed);
    liveSize.fetch_add ((long long) original.msize (block), std::memory_order_relaxed);
    noteAllocation (size);
    return block;
}

void forgetCrtBlock (void* block)
{
    if (block == nullptr)
        return;
    live.fetch_sub (1, std::memory_order_relaxed);
    liveSize.fetch_sub ((long long) original.msize (block), std::memory_order_relaxed);
}

// The C runtime.
void* __cdecl countedMalloc (std::size_t size) { return crtBlock (original.malloc (size), size); }
void* __cdecl countedCalloc (std::size_t count, std::size_t size)
{
    return crtBlock (original.calloc (count, size), count * size);
}
void __cdecl countedFree (void* block)
{
    forgetCrtBlock (block);
    original.free (block);
}
// A reallocation counts as one allocation of the new size.
void* __cdecl countedRealloc (void* block, std::size_t size)
{
    if (block == nullptr)
        return countedMalloc (size);
    const auto oldSize = (long long) original.msize (block);
    void* moved = original.realloc (block, size);
    if (moved == nullptr && size != 0)
        return nullptr;
    live.fetch_sub (1, std::memory_order_relaxed);
    liveSize.fetch_sub (oldSize, std::memory_order_relaxed);
    return crtBlock (moved, size);
}
char* __cdecl countedStrdup (const char* text)
{
    return static_cast<char*> (crtBlock (original.strdup (text), text != nullptr ? std::strlen (text) + 1 : 0));
}
wchar_t* __cdecl countedWcsdup (const wchar_t* text)
{
    return static_cast<wchar_t*> (
        crtBlock (original.wcsdup (text), text != nullptr ? (std::wcslen (text) + 1) * sizeof (wchar_t) : 0));
}

// The Windows allocators.
LPVOID WINAPI countedHeapAlloc (HANDLE heap, DWORD flags, SIZE_T size)
{
    return noted (original.heapAlloc (heap, flags, size), size);
}
LPVOID WINAPI countedHeapReAlloc (HANDLE heap, DWORD flags, LPVOID block, SIZE_T size)
{
    return noted (original.heapReAlloc (heap, flags, block, size), size);
}
HGLOBAL WINAPI countedGlobalAlloc (UINT flags, SIZE_T size) { return noted (original.globalAlloc (flags, size), size); }
HGLOBAL WINAPI countedGlobalReAlloc (HGLOBAL block, SIZE_T size, UINT flags)
{
    auto result = original.globalReAlloc (block, size, flags);
    return (flags & GMEM_MODIFY) != 0 ? result : noted (result, size);
}
HLOCAL WINAPI countedLocalAlloc (UINT flags, SIZE_T size) { return noted (original.localAlloc (flags, size), size); }
HLOCAL WINAPI countedLocalReAlloc (HLOCAL block, SIZE_T size, UINT flags)
{
    auto result = original.localReAlloc (block, size, flags);
    return (flags & LMEM_MODIFY) != 0 ? result : noted (result, size);
}
LPVOID WINAPI countedCoTaskMemAlloc (SIZE_T size) { return noted (original.coTaskMemAlloc (size), size); }
LPVOID WINAPI countedCoTaskMemRealloc (LPVOID block, SIZE_T size)
{
    return noted (original.coTaskMemRealloc (block, size), size);
}
BSTR WINAPI countedSysAllocString (const OLECHAR* text)
{
    return noted (original.sysAllocString (text), text != nullptr ? std::wcslen (text) * sizeof (OLECHAR) : 0);
}
BSTR WINAPI countedSysAllocStringLen (const OLECHAR* text, UINT length)
{
    return noted (original.sysAllocStringLen (text, length), length * sizeof (OLECHAR));
}
BSTR WINAPI countedSysAllocStringByteLen (LPCSTR text, UINT length)
{
    return noted (original.sysAllocStringByteLen (text, length), length);
}
INT WINAPI countedSysReAllocString (BSTR* string, const OLECHAR* text)
{
    const auto result = original.sysReAllocString (string, text);
    if (result != 0)
        noteAllocation (text != nullptr ? std::wcslen (text) * sizeof (OLECHAR) : 0);
    return result;
}
INT WINAPI countedSysReAllocStringLen (BSTR* string, const OLECHAR* text, UINT length)
{
    const auto result = original.sysReAllocStringLen (string, text, length);
    if (result != 0)
        noteAllocation (length * sizeof (OLECHAR));
    return result;
}
// An array's size is that of its elements.
SAFEARRAY* WINAPI countedSafeArrayCreate (VARTYPE type, UINT dimensions, SAFEARRAYBOUND* bounds)
{
    auto* array = original.safeArrayCreate (type, dimensions, bounds);
    if (array == nullptr)
        return nullptr;
    std::size_t size = SafeArrayGetElemsize (array);
    for (UINT i = 0; i < dimensions; ++i)
        size *= bounds[i].cElements;
    return noted (array, size);
}
SAFEARRAY* WINAPI countedSafeArrayCreateVector (VARTYPE type, LONG lowerBound, ULONG elements)
{
    auto* array = original.safeArrayCreateVector (type, lowerBound, elements);
    return array != nullptr ? noted (array, SafeArrayGetElemsize (array) * (std::size_t) elements) : nullptr;
}

struct Replacement
{
    const wchar_t* module;
    const char* name;
    void* wrapper;
    void** original;
};

#define OSTREL_REPLACE(module, name, field, wrapper)                                                                   \
    Replacement { module, name, reinterpret_cast<void*> (&wrapper), reinterpret_cast<void**> (&original.field) }

// Every allocator a module of this program may import, with its wrapper. The C runtime's release
// function is replaced too, for the count of live blocks.
const Replacement replacements[] = {
    OSTREL_REPLACE (L"msvcrt.dll", "malloc", malloc, countedMalloc),
    OSTREL_REPLACE (L"msvcrt.dll", "calloc", calloc, countedCalloc),
    OSTREL_REPLACE (L"msvcrt.dll", "realloc", realloc, countedRealloc),
    OSTREL_REPLACE (L"msvcrt.dll", "free", free, countedFree),
    OSTREL_REPLACE (L"msvcrt.dll", "_strdup", strdup, countedStrdup),
    OSTREL_REPLACE (L"msvcrt.dll", "_wcsdup", wcsdup, countedWcsdup),
    OSTREL_REPLACE (L"kernel32.dll", "HeapAlloc", heapAlloc, countedHeapAlloc),
    OSTREL_REPLACE (L"kernel32.dll", "HeapReAlloc", heapReAlloc, countedHeapReAlloc),
    OSTREL_REPLACE (L"kernel32.dll", "GlobalAlloc", globalAlloc, countedGlobalAlloc),
    OSTREL_REPLACE (L"kernel32.dll", "GlobalReAlloc", globalReAlloc, countedGlobalReAlloc),
    OSTREL_REPLACE (L"kernel32.dll", "LocalAlloc", localAlloc, countedLocalAlloc),
    OSTREL_REPLACE (L"kernel32.dll", "LocalReAlloc", localReAlloc, countedLocalReAlloc),
    OSTREL_REPLACE (L"ole32.dll", "CoTaskMemAlloc", coTaskMemAlloc, countedCoTaskMemAlloc),
    OSTREL_REPLACE (L"ole32.dll", "CoTaskMemRealloc", coTaskMemRealloc, countedCoTaskMemRealloc),
    OSTREL_REPLACE (L"oleaut32.dll", "SysAllocString", sysAllocString, countedSysAllocString),
    OSTREL_REPLACE (L"oleaut32.dll", "SysAllocStringLen", sysAllocStringLen, countedSysAllocStringLen),
    OSTREL_REPLACE (L"oleaut32.dll", "SysAllocStringByteLen", sysAllocStringByteLen, countedSysAllocStringByteLen),
    OSTREL_REPLACE (L"oleaut32.dll", "SysReAllocString", sysReAllocString, countedSysReAllocString),
    OSTREL_REPLACE (L"oleaut32.dll", "SysReAllocStringLen", sysReAllocStringLen, countedSysReAllocStringLen),
    OSTREL_REPLACE (L"oleaut32.dll", "SafeArrayCreate", safeArrayCreate, countedSafeArrayCreate),
    OSTREL_REPLACE (L"oleaut32.dll", "SafeArrayCreateVector", safeArrayCreateVector, countedSafeArrayCreateVector),
};

#undef OSTREL_REPLACE

// Points every import slot of the module that holds one of the system's allocators at its wrapper.
// Slots are matched by the address the loader bound, so imports by ordinal and forwarded exports are
// found too; a slot that already holds a wrapper is left as it is.
void patchImports (HMODULE module)
{
    auto* base = reinterpret_cast<BYTE*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return;
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return;
    for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + directory.VirtualAddress);
         import->Name != 0; ++import)
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*> (base + import->FirstThunk); slot->u1.Function != 0;
             ++slot)
            for (const auto& replacement : replacements)
                if (slot->u1.Function == reinterpret_cast<ULONG_PTR> (*replacement.original))
                {
                    DWORD protection = 0;
                    if (VirtualProtect (&slot->u1.Function, sizeof (slot->u1.Function), PAGE_READWRITE, &protection))
                    {
                        slot->u1.Function = reinterpret_cast<ULONG_PTR> (replacement.wrapper);
                        VirtualProtect (&slot->u1.Function, sizeof (slot->u1.Function), protection, &protection);
                    }
                    break;
                }
}

// The Windows folder with a trailing backslash: modules below it are the system's.
wchar_t windowsFolder[MAX_PATH + 1]{};

bool isSystemModule (const wchar_t* path)
{
    const auto length = std::wcslen (windowsFolder);
    return length > 0 && _wcsnicmp (path, windowsFolder, length) == 0;
}

// The loader's notification of a DLL mapped into the process (ntdll exports it; the SDK headers do not
// declare it).
struct CountedString
{
    USHORT length;
    USHORT maximumLength;
    PWSTR buffer;
};

struct DllNotificationData
{
    ULONG flags;
    const CountedString* fullDllName;
    const CountedString* baseDllName;
    PVOID dllBase;
    ULONG sizeOfImage;
};

constexpr ULONG dllLoaded = 1;
using DllNotification = VOID (CALLBACK*) (ULONG reason, const DllNotificationData* data, PVOID context);
using RegisterDllNotification = LONG (NTAPI*) (ULONG flags, DllNotification, PVOID context, PVOID* cookie);

// Runs under the loader lock: patches only, loads nothing.
VOID CALLBACK dllNotified (ULONG reason, const DllNotificationData* data, PVOID)
{
    if (reason != dllLoaded || data == nullptr || data->fullDllName == nullptr)
        return;
    wchar_t path[MAX_PATH + 1]{};
    const auto length = std::min<std::size_t> (data->fullDllName->length / sizeof (wchar_t), MAX_PATH);
    std::wmemcpy (path, data->fullDllName->buffer, length);
    if (!isSystemModule (path))
        patchImports (static_cast<HMODULE> (data->dllBase));
}

void install()
{
    threadSlot = FlsAlloc (&releaseThreadCount);
    const auto folderLength = GetWindowsDirectoryW (windowsFolder, MAX_PATH - 1);
    if (folderLength > 0 && folderLength < MAX_PATH - 1 && windowsFolder[folderLength - 1] != L'\\')
        std::wcscat (windowsFolder, L"\\");

    // Every replaced function must exist: a wrapper forwarding to nothing would crash its caller.
    for (const auto& replacement : replacements)
    {
        HMODULE module = LoadLibraryW (replacement.module);
        *replacement.original =
            module != nullptr ? reinterpret_cast<void*> (GetProcAddress (module, replacement.name)) : nullptr;
        if (*replacement.original == nullptr)
            std::abort();
    }
    original.msize =
        reinterpret_cast<decltype (original.msize)> (GetProcAddress (GetModuleHandleW (L"msvcrt.dll"), "_msize"));
    if (original.msize == nullptr || threadSlot == FLS_OUT_OF_INDEXES)
        std::abort();

    // Later DLLs first, so that none loaded meanwhile is missed; then what is loaded already.
    auto registerNotification = reinterpret_cast<RegisterDllNotification> (
        reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "LdrRegisterDllNotification")));
    PVOID cookie = nullptr;
    if (registerNotification == nullptr || registerNotification (0, &dllNotified, nullptr, &cookie) != 0)
        std::abort();

    HMODULE modules[256];
    DWORD bytes = 0;
    if (K32EnumProcessModules (GetCurrentProcess(), modules, sizeof (modules), &bytes))
        for (DWORD i = 0; i < bytes / sizeof (HMODULE) && i < 256; ++i)
        {
            wchar_t path[MAX_PATH + 1]{};
            if (GetModuleFileNameW (modules[i], path, MAX_PATH) > 0 && !isSystemModule (path))
                patchImports (modules[i]);
        }
}

// Before the constructors of the rest of the program run, so that their allocations are counted.
struct Installer
{
    Installer() { install(); }
};
Installer installer __attribute__ ((init_priority (101)));
} // namespace

namespace Kesk::CountingAllocator
{
namespace
{
ThreadCount& threadCount()
{
    auto* count = static_cast<ThreadCount*> (FlsGetValue (threadSlot));
    if (count == nullptr)
    {
        count = static_cast<ThreadCount*> (original.calloc (1, sizeof (ThreadCount)));
        if (count == nullptr || !FlsSetValue (threadSlot, count))
            std::abort();
    }
    return *count;
}
} // namespace

ScopedThreadCount::ScopedThreadCount()
{
    auto& count = threadCount();
    count.allocations = 0;
    count.bytes = 0;
    count.active = true;
}

ScopedThreadCount::~ScopedThreadCount() { threadCount().active = false; }

long long ScopedThreadCount::allocations() const { return threadCount().allocations; }
long long ScopedThreadCount::bytes() const { return threadCount().bytes; }
int ScopedThreadCount::numRecorded() const
{
    const auto allocations = threadCount().allocations;
    return (int) (allocations < maxRecorded ? allocations : maxRecorded);
}
std::size_t ScopedThreadCount::recordedSize (int index) const { return threadCount().sizes[index]; }

long long liveAllocations() { return live.load(); }
long long liveBytes() { return liveSize.load(); }
} // namespace Kesk::CountingAllocator
