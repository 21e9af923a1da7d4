#include "script/ScriptMemoryGuard.h"

#include "base/UncountedMemory.h"

#include <angelscript.h>

#include <malloc.h>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The account of the run on this thread. Constant-initialised, so allocations
// made before any dynamic initialisation see it inactive.
struct RunAccount {
    bool m_Active;
    bool m_OverBytes;
    std::size_t m_Used;
    std::size_t m_Peak;   // most of m_Used in this run
    std::size_t m_Limit;  // of this run
    std::size_t m_Kept;   // by the earlier runs of the regeneration
    bool m_Refusing;      // every allocation of the run fails
};
thread_local RunAccount t_Run = {false, false, 0, 0, 0, 0, false};
thread_local std::size_t t_RunCap = 0;

std::atomic<std::size_t> g_ByteBudget{std::size_t{512} << 20};
std::atomic<std::size_t> g_RegenerationBudget{std::size_t{768} << 20};
// Live allocations of the engine (script objects, compiled code, contexts). Only
// a relative count: frees of memory from before the allocator was installed
// take it below the true number.
std::atomic<long> g_EngineLive{0};
// Each thread counts in a number of its own and adds it to the shared one in steps
// of kEngineCountStep: script strings are engine allocations, and stage workers
// making and freeing them on every core kept the shared count's cache line moving
// between the cores (a third of the render time on eight threads). The shared count
// lags by less than a step per thread, nothing against a limit of half a million.
constexpr long kEngineCountStep = 256;
thread_local long t_EngineLive = 0;

void CountEngineObjects(long change)
{
    t_EngineLive += change;
    if (t_EngineLive >= kEngineCountStep || t_EngineLive <= -kEngineCountStep) {
        g_EngineLive.fetch_add(t_EngineLive, std::memory_order_relaxed);
        t_EngineLive = 0;
    }
}

long EngineObjectsLive() { return g_EngineLive.load(std::memory_order_relaxed) + t_EngineLive; }

// Past the budget, allocations from this size on are refused at once (a string
// resized to gigabytes must never be tried); smaller ones still succeed and the
// run is stopped at its next line callback, so code that cannot cope with a
// refusal is rarely asked to.
constexpr std::size_t kRefuseFrom = std::size_t{64} << 10;

void* PlainAllocate(std::size_t size)
{
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = std::malloc(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void Charge(void* p)
{
    if (p && t_Run.m_Active && !UncountedMemory::Active()) {
        t_Run.m_Used += malloc_usable_size(p);
        if (t_Run.m_Used > t_Run.m_Peak)
            t_Run.m_Peak = t_Run.m_Used;
    }
}

void Refund(void* p)
{
    if (!p || !t_Run.m_Active || UncountedMemory::Active())
        return;
    const std::size_t size = malloc_usable_size(p);
    t_Run.m_Used = size < t_Run.m_Used ? t_Run.m_Used - size : 0;
}

}  // namespace

void* ScriptMemoryGuard::Allocate(std::size_t size)
{
    if (t_Run.m_Active && !UncountedMemory::Active()) {
        if (t_Run.m_Refusing)
            throw std::bad_alloc();
        const std::size_t budget = t_Run.m_Limit;
        if (t_Run.m_Used >= budget || size > budget - t_Run.m_Used) {
            t_Run.m_OverBytes = true;
            if (size >= kRefuseFrom)
                throw std::bad_alloc();
        }
    }
    void* p = PlainAllocate(size);
    Charge(p);
    return p;
}

void ScriptMemoryGuard::Deallocate(void* p) noexcept
{
    Refund(p);
    std::free(p);
}

namespace {

void* EngineAllocate(std::size_t size)
{
    void* p = std::malloc(size);
    if (p) {
        CountEngineObjects(1);
        Charge(p);
    }
    return p;
}

void EngineFree(void* p)
{
    if (!p)
        return;
    CountEngineObjects(-1);
    Refund(p);
    std::free(p);
}

}  // namespace

ScriptMemoryGuard::ScriptMemoryGuard()
{
    if (!t_Run.m_Active) {
        m_Outermost = true;
        t_Run.m_Limit = RunLimit();
        t_Run.m_Used = 0;
        t_Run.m_Peak = 0;
        t_Run.m_OverBytes = false;
        t_Run.m_Refusing = false;
        t_Run.m_Active = true;
    }
    m_LiveAtStart = EngineObjectsLive();
}

ScriptMemoryGuard::~ScriptMemoryGuard()
{
    if (!m_Outermost)
        return;
    t_Run.m_Active = false;
    t_Run.m_Refusing = false;
    // What the run still holds stays in the song (or leaked): the regeneration keeps it.
    t_Run.m_Kept += t_Run.m_Used;
}

ScriptMemoryGuard::Excess ScriptMemoryGuard::Exceeded() const
{
    if (t_Run.m_OverBytes)
        return Excess::Bytes;
    const long live = EngineObjectsLive();
    if (live > kMaxLiveEngineObjects && live > m_LiveAtStart)
        return Excess::Objects;
    return Excess::None;
}

std::size_t ScriptMemoryGuard::Limit() const { return t_Run.m_Limit; }

void ScriptMemoryGuard::RefuseRest()
{
    if (t_Run.m_Active)
        t_Run.m_Refusing = true;
}

void ScriptMemoryGuard::SetByteBudget(std::size_t bytes)
{
    if (bytes > 0)
        g_ByteBudget.store(bytes);
}

std::size_t ScriptMemoryGuard::ByteBudget() { return g_ByteBudget.load(); }

void ScriptMemoryGuard::SetRegenerationBudget(std::size_t bytes)
{
    if (bytes > 0)
        g_RegenerationBudget.store(bytes);
}

std::size_t ScriptMemoryGuard::RegenerationBudget() { return g_RegenerationBudget.load(); }

void ScriptMemoryGuard::BeginRegeneration() { t_Run.m_Kept = 0; }

std::size_t ScriptMemoryGuard::RegenerationKept() { return t_Run.m_Kept; }

std::size_t ScriptMemoryGuard::LastRunPeak() { return t_Run.m_Peak; }

void ScriptMemoryGuard::Keep(std::size_t bytes) { t_Run.m_Kept += bytes; }

void ScriptMemoryGuard::SetThreadRunCap(std::size_t bytes) { t_RunCap = bytes; }

std::size_t ScriptMemoryGuard::RunLimit()
{
    const std::size_t budget = g_RegenerationBudget.load();
    const std::size_t left = t_Run.m_Kept < budget ? budget - t_Run.m_Kept : 0;
    const std::size_t half = left / 2;
    const std::size_t perRun = g_ByteBudget.load();
    const std::size_t limit = half < perRun ? half : perRun;
    return t_RunCap > 0 && t_RunCap < limit ? t_RunCap : limit;
}

namespace {

// The engine's allocation functions are set before main, so before any engine
// exists: every block the engine frees then came from the same functions.
// Asking whether the replaced operator new is in place also links its file into
// every program that uses the guard.
[[maybe_unused]] const bool g_EngineAllocatorInstalled = [] {
    AngelScript::asSetGlobalMemoryFunctions(EngineAllocate, EngineFree);
    return ScriptMemoryGuard::GlobalNewReplaced();
}();

}  // namespace
