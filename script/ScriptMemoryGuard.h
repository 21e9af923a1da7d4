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

private:
    bool m_Outermost = false;
    long m_LiveAtStart = 0;
};
