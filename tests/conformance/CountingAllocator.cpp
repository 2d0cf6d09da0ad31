/*
 * Takes over the C and C++ heap functions, forwards each request to glibc and keeps two tallies on
 * the way. Each allocating entry point ends in counted, which adds to the process-wide live totals
 * and, if the calling thread has switched its own count on, to that thread's record. Each
 * releasing one goes through release, which takes the block off the live totals before freeing it.
 * ScopedThreadCount only resets, switches and reads the thread's record, so frees never lower what
 * it reports.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <new>

// glibc's own allocator under its internal names: the replacements below count and forward to it.
extern "C"
{
    // Forwarding has to use these names: calling plain malloc or free from a wrapper would enter
    // the replacement again and recurse.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
using Kesk::CountingAllocator::ThreadCount;

// Constant initialisation: reaching it never calls into the allocator.
thread_local ThreadCount threadCount{};
// Both totals are constant-initialised too, so allocations made by static constructors that run
// earlier are counted correctly.
std::atomic<long long> live{0};
std::atomic<long long> liveSize{0};

// Books a fresh block and passes it through, so callers can wrap the allocating call itself. A
// failed allocation (null) changes no tally.
void* counted (void* block, std::size_t size)
{
    if (block == nullptr)
        return nullptr;
    live.fetch_add (1, std::memory_order_relaxed);
    // The live total uses the block's usable size, not the requested one, because uncount has only
    // the pointer and must subtract exactly what was added. The thread's record below gets the
    // requested size.
    liveSize.fetch_add ((long long) malloc_usable_size (block), std::memory_order_relaxed);
    if (auto& count = threadCount; count.active)
        count.add (size);
    return block;
}

// The exact reverse of counted for the live totals. It must run while the block is still
// allocated, since malloc_usable_size reads the block's own bookkeeping.
void uncount (void* block)
{
    if (block == nullptr)
        return;
    live.fetch_sub (1, std::memory_order_relaxed);
    liveSize.fetch_sub ((long long) malloc_usable_size (block), std::memory_order_relaxed);
}

void* alignedBlock (std::size_t alignment, std::size_t size)
{
    return counted (__libc_memalign (alignment, size), size);
}

void* newBlock (std::size_t size)
{
    // operator new must return a non-null pointer even for size 0, so one byte is requested; the
    // thread's record still gets 0.
    if (void* block = counted (__libc_malloc (size == 0 ? 1 : size), size))
        return block;
    throw std::bad_alloc();
}

// The arguments are in operator new's order, the reverse of alignedBlock's. A size of 0 is raised
// to 1 before the call, so here the record gets 1.
void* newAlignedBlock (std::size_t size, std::align_val_t alignment)
{
    if (void* block = alignedBlock ((std::size_t) alignment, size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void release (void* block) noexcept
{
    uncount (block);
    __libc_free (block);
}
} // namespace

// Exported even though the project hides symbols by default: the loaded plug-in must bind to these.
#define OSTREL_EXPORTED __attribute__ ((visibility ("default")))

extern "C"
{
    OSTREL_EXPORTED void* malloc (std::size_t size) { return counted (__libc_malloc (size), size); }
    OSTREL_EXPORTED void* calloc (std::size_t count, std::size_t size)
    {
        // If the product overflows, glibc's calloc returns null and counted drops the wrapped size
        // unused.
        return counted (__libc_calloc (count, size), count * size);
    }
    OSTREL_EXPORTED void free (void* block) { release (block); }
    OSTREL_EXPORTED void* memalign (std::size_t alignment, std::size_t size) { return alignedBlock (alignment, size); }
    OSTREL_EXPORTED void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        return alignedBlock (alignment, size);
    }
    OSTREL_EXPORTED void* valloc (std::size_t size) { return alignedBlock (4096, size); }
    OSTREL_EXPORTED void* pvalloc (std::size_t size)
    {
        // Rounds up to whole pages of 4096 bytes: 5000 + 4095 = 9095, and clearing the low 12 bits
        // gives 8192. The rounded size is what the thread's record gets.
        return alignedBlock (4096, (size + 4095) & ~(std::size_t) 4095);
    }

    // Reports failure through its return value and writes the result only on success, so the
    // caller's pointer is untouched on an error.
    OSTREL_EXPORTED int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // A power of two shares no bit with its predecessor. An alignment of 24 is a multiple of 8
        // but 24 & 23 is 16, so it is refused.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        void* block = alignedBlock (alignment, size);
        if (block == nullptr)
            return ENOMEM;
        *result = block;
        return 0;
    }

    OSTREL_EXPORTED void* realloc (void* block, std::size_t size)
    {
        if (block == nullptr)
            return malloc (size);
        // Size 0 is handled as a free, so the block leaves the live totals and the thread's record
        // is not touched.
        if (size == 0)
        {
            free (block);
            return nullptr;
        }
        // Read before the call, because afterwards the old block may already be gone.
        const auto oldSize = (long long) malloc_usable_size (block);
        void* moved = __libc_realloc (block, size);
        // On failure the old block is still valid and owned by the caller, so it stays in the live
        // totals.
        if (moved == nullptr)
            return nullptr;
        // A reallocation counts as one allocation of the new size.
        live.fetch_sub (1, std::memory_order_relaxed);
        liveSize.fetch_sub (oldSize, std::memory_order_relaxed);
        return counted (moved, size);
    }
}

OSTREL_EXPORTED void* operator new (std::size_t size) { return newBlock (size); }
OSTREL_EXPORTED void* operator new[] (std::size_t size) { return newBlock (size); }
OSTREL_EXPORTED void* operator new (std::size_t size, std::align_val_t alignment)
{
    return newAlignedBlock (size, alignment);
}
OSTREL_EXPORTED void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return newAlignedBlock (size, alignment);
}
// The nothrow forms skip newBlock and hand a null straight back to the caller.
OSTREL_EXPORTED void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return counted (__libc_malloc (size == 0 ? 1 : size), size);
}
OSTREL_EXPORTED void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return counted (__libc_malloc (size == 0 ? 1 : size), size);
}
OSTREL_EXPORTED void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return alignedBlock ((std::size_t) alignment, size == 0 ? 1 : size);
}
OSTREL_EXPORTED void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return alignedBlock ((std::size_t) alignment, size == 0 ? 1 : size);
}
// Every delete form can share release, since glibc frees plain and aligned blocks with the same
// function; the size and alignment arguments are not needed.
OSTREL_EXPORTED void operator delete (void* block) noexcept { release (block); }
OSTREL_EXPORTED void operator delete[] (void* block) noexcept { release (block); }
OSTREL_EXPORTED void operator delete (void* block, std::size_t) noexcept { release (block); }
OSTREL_EXPORTED void operator delete[] (void* block, std::size_t) noexcept { release (block); }
OSTREL_EXPORTED void operator delete (void* block, std::align_val_t) noexcept { release (block); }
OSTREL_EXPORTED void operator delete[] (void* block, std::align_val_t) noexcept { release (block); }
OSTREL_EXPORTED void operator delete (void* block, std::size_t, std::align_val_t) noexcept { release (block); }
OSTREL_EXPORTED void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept { release (block); }
OSTREL_EXPORTED void operator delete (void* block, const std::nothrow_t&) noexcept { release (block); }
OSTREL_EXPORTED void operator delete[] (void* block, const std::nothrow_t&) noexcept { release (block); }

namespace Kesk::CountingAllocator
{
ScopedThreadCount::ScopedThreadCount()
{
    // The recorded sizes are not cleared: numRecorded follows the reset count, so entries left
    // from an earlier scope stay out of its range. Counting is switched on last.
    threadCount.allocations = 0;
    threadCount.bytes = 0;
    threadCount.active = true;
}

ScopedThreadCount::~ScopedThreadCount() { threadCount.active = false; }

long long ScopedThreadCount::allocations() const { return threadCount.allocations; }
long long ScopedThreadCount::bytes() const { return threadCount.bytes; }
int ScopedThreadCount::numRecorded() const
{
    // With 20 allocations counted this gives 16, the number of sizes that ThreadCount::add had
    // room to store.
    return (int) (threadCount.allocations < maxRecorded ? threadCount.allocations : maxRecorded);
}
// The index is not checked; it must lie from 0 to numRecorded() - 1.
std::size_t ScopedThreadCount::recordedSize (int index) const { return threadCount.sizes[index]; }

// Covers the whole process since it started, so a block freed on another thread than the one that
// allocated it still balances out. Each total is read on its own; the pair is not one snapshot
// while other threads allocate.
long long liveAllocations() { return live.load(); }
long long liveBytes() { return liveSize.load(); }
} // namespace Kesk::CountingAllocator
