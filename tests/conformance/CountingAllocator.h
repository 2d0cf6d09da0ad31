#pragma once

#include <cstddef>

// A replacement of the C and C++ heap (malloc, calloc, realloc, the aligned allocators and every global
// operator new and delete) that counts. Link CountingAllocator.cpp into an executable that exports its
// symbols: a plug-in loaded later by dlopen then allocates through the same functions. On Windows,
// CountingAllocatorWindows.cpp counts the allocators that the program and the DLLs it loads import.
namespace Kesk::CountingAllocator
{
// Allocations made on the calling thread while an instance exists (nesting is not supported).
class ScopedThreadCount
{
public:
    ScopedThreadCount();
    ~ScopedThreadCount();

    ScopedThreadCount (const ScopedThreadCount&) = delete;
    ScopedThreadCount& operator= (const ScopedThreadCount&) = delete;

    long long allocations() const;
    long long bytes() const;

    // The sizes of the first few allocations counted, for the failure message.
    static constexpr int maxRecorded = 16;
    std::size_t recordedSize (int index) const;
    int numRecorded() const;
};

// What one thread counted while its ScopedThreadCount lived. Plain data: reading and writing it never
// calls into the allocator.
struct ThreadCount
{
    bool active;
    long long allocations;
    long long bytes;
    std::size_t sizes[ScopedThreadCount::maxRecorded];

    void add (std::size_t size)
    {
        if (allocations < ScopedThreadCount::maxRecorded)
            sizes[allocations] = size;
        ++allocations;
        bytes += (long long) size;
    }
};

// Blocks allocated and not yet freed, by every thread of the process (on Windows: of the C runtime).
long long liveAllocations();
long long liveBytes();
} // namespace Kesk::CountingAllocator
