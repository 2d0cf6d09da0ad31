// The counting heap on Windows sees what the loaded plug-in DLL allocates: every allocation function
// the DLL (or this program) imports is bound to a counting wrapper, and a call through the module's own
// import slot, as its code makes it, counts once, with its size, on the calling thread only.
#include "Conformance.h"
#include "CountingAllocator.h"
#include "WindowsImports.h"

#include <atomic>
#include <set>
#include <thread>

using namespace Kesk;
using namespace Kesk::Conformance;
using WindowsImports::Kind;

namespace
{
void* pluginModule() { return WindowsImports::loadedModule (TestHost::moduleFile().getFullPathName().toRawUTF8()); }

void* const* slotOf (void* module, const std::string& name)
{
    for (const auto& import : WindowsImports::importsOf (module))
        if (import.name == name)
            return import.slot;
    return nullptr;
}

struct ModuleCase
{
    const char* name;
    bool plugin;
};

void PrintTo (const ModuleCase& test, std::ostream* out) { *out << test.name; }

class WindowsCountingHeap : public testing::TestWithParam<ModuleCase>
{
protected:
    void SetUp() override
    {
        instance = create(); // loads the DLL
        ASSERT_NE (instance, nullptr);
        module = GetParam().plugin ? pluginModule() : WindowsImports::loadedModule (nullptr);
        ASSERT_NE (module, nullptr) << TestHost::moduleFile().getFullPathName();
    }
    void TearDown() override { destroy (instance); }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    void* module = nullptr;
};

TEST_P (WindowsCountingHeap, CountsEveryAllocationFunctionTheModuleImports)
{
    std::set<std::string> counted;
    for (const auto& import : WindowsImports::importsOf (module))
    {
        SCOPED_TRACE (import.library + "!" + import.name);
        // A memory function imported by ordinal would go unnoticed here.
        ASSERT_FALSE (import.name.empty()) << "imported by ordinal";
        if (!WindowsImports::isMemoryFunction (import.name))
            continue;
        const auto kind = WindowsImports::kindOf (import.name);
        ASSERT_NE (kind, Kind::unknown) << "a memory function the counting heap does not know";
        const bool wrapped = *import.slot != WindowsImports::systemFunction (import.library, import.name);
        if (kind == Kind::releasesUncounted || kind == Kind::exempt)
        {
            EXPECT_FALSE (wrapped) << "bound to something other than the system's function";
            continue;
        }
        EXPECT_TRUE (wrapped) << "still bound to the system's function";
        if (kind != Kind::allocates)
            continue;
        CountingAllocator::ScopedThreadCount count;
        const auto bytes = WindowsImports::allocateAndRelease (import.name, *import.slot);
        ASSERT_GE (bytes, 0) << "this test cannot call it yet";
        EXPECT_EQ (count.allocations(), 1);
        EXPECT_EQ (count.bytes(), bytes);
        counted.insert (import.name);
    }
    // The framework and the C++ runtime allocate through these: without them the loop saw nothing.
    for (const char* name : {"malloc", "calloc", "realloc"})
        EXPECT_EQ (counted.count (name), 1u) << name;
}

// The live blocks follow the module's own free: a large block shows above what other threads do.
TEST_P (WindowsCountingHeap, FollowsTheModulesFreeForTheLiveBlocks)
{
    auto* const* mallocSlot = slotOf (module, "malloc");
    auto* const* freeSlot = slotOf (module, "free");
    ASSERT_NE (mallocSlot, nullptr);
    ASSERT_NE (freeSlot, nullptr);
    constexpr long long size = 16 << 20, slack = 1 << 20;
    const auto before = CountingAllocator::liveBytes();
    void* block = WindowsImports::callMalloc (*mallocSlot, (std::size_t) size);
    ASSERT_NE (block, nullptr);
    EXPECT_NEAR ((double) (CountingAllocator::liveBytes() - before), (double) size, (double) slack);
    WindowsImports::callFree (*freeSlot, block);
    EXPECT_NEAR ((double) (CountingAllocator::liveBytes() - before), 0.0, (double) slack);
}

// Another thread's allocation through the module counts there, not on the thread that counts here.
TEST_P (WindowsCountingHeap, CountsOnTheAllocatingThreadOnly)
{
    auto* const* mallocSlot = slotOf (module, "malloc");
    ASSERT_NE (mallocSlot, nullptr);
    std::atomic<bool> go{false}, done{false};
    std::atomic<long long> theirs{-1};
    std::thread other (
        [&]
        {
            while (!go)
                std::this_thread::yield();
            CountingAllocator::ScopedThreadCount count;
            std::free (WindowsImports::callMalloc (*mallocSlot, 64));
            theirs = count.allocations();
            done = true;
        });
    long long ours = -1;
    {
        CountingAllocator::ScopedThreadCount count; // the thread exists already: starting it allocates
        go = true;
        while (!done)
            std::this_thread::yield();
        ours = count.allocations();
    }
    other.join();
    EXPECT_EQ (theirs.load(), 1);
    EXPECT_EQ (ours, 0);
}

INSTANTIATE_TEST_SUITE_P (Modules, WindowsCountingHeap,
                          testing::Values (ModuleCase{"plugin", true}, ModuleCase{"program", false}),
                          [] (const testing::TestParamInfo<ModuleCase>& info)
                          { return std::string (info.param.name); });
} // namespace
