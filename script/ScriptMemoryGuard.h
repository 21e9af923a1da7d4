#pragma once
// Keeps one script run from exhausting the machine's memory. A script that
// doubles a string in a loop, resizes one to gigabytes or links millions of
// objects would otherwise take the whole program down (the system's
// allocator gives memory until the kernel kills the process, and the engine
// stops the process by assertion once one script class has a million live
// objects). While a guard lives on a thread:
// - every allocation of that thread is counted against the run's byte budget;
//   one that would pass it is refused with std::bad_alloc when it is large
//   (the engine turns that into a script exception of the run), and marks the
//   run as over its budget in any case;
// - the engine's own allocations (script objects among them) are counted, and
//   too many live ones mark the run as over its limit.
// The script runner's line callback aborts a run that is over a limit.
// Outside a guard every allocation behaves exactly as the standard one.
//
// The counting needs the program's global operator new and delete replaced:
// script/ScriptMemoryGuardNew.cpp does that, for the whole process, with
// Allocate and Deallocate below. The account is per thread; the byte budget
// and the live-object count are shared (atomic).
#include <cstddef>

class ScriptMemoryGuard {
public:
    enum class Excess {
        None,
        Bytes,    // more than ByteBudget() allocated by the run
        Objects,  // more than kMaxLiveEngineObjects engine objects alive
    };

    // Begins counting on this thread; a guard inside another shares the outer one's account.
    ScriptMemoryGuard();
    ~ScriptMemoryGuard();
    ScriptMemoryGuard(const ScriptMemoryGuard&) = delete;
    ScriptMemoryGuard& operator=(const ScriptMemoryGuard&) = delete;

    // What limit the run has passed so far (checked often, so it is cheap).
    Excess Exceeded() const;

    // The bytes one run may have allocated at a time; 512 MiB at start (tests lower it).
    static void SetByteBudget(std::size_t bytes);
    static std::size_t ByteBudget();

    // The engine asserts when one type has a million live instances; runs stop well below.
    static constexpr long kMaxLiveEngineObjects = 500000;

    // The global operator new and delete (ScriptMemoryGuardNew.cpp): the standard
    // behaviour (new handler, std::bad_alloc), plus the account of the calling thread's
    // run while a guard is active on it. Any thread.
    static void* Allocate(std::size_t size);
    static void Deallocate(void* p) noexcept;
    // True; defined beside the replacement, so that using the guard links it in.
    static bool GlobalNewReplaced();

private:
    bool m_Outermost = false;
    long m_LiveAtStart = 0;
};
