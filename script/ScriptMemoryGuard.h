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
//
// What a run keeps (the events, notes and parts it wrote into the song, net
// of what it freed) stays in the song after the run, so the runs of one
// regeneration share one more account: each run may use at most half of what
// that account has left (and never more than ByteBudget()), so the song, and
// with it the process, stays bounded whatever the scripts do, and a script
// that floods the song still leaves room for the scripts after it.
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
    // The run's byte limit (RunLimit() when the outermost guard began).
    std::size_t Limit() const;
    // Every further allocation of the run on this thread is refused with std::bad_alloc
    // (the script runner ends a run whose budget is spent this way).
    static void RefuseRest();

    // The bytes one run may have allocated at a time; 512 MiB at start (tests lower it).
    static void SetByteBudget(std::size_t bytes);
    static std::size_t ByteBudget();

    // What the runs of one regeneration may keep in all; 768 MiB at start, room for the
    // largest songs of the shipped scripts (a band on 10,000 parts of 16 bars in 5/4).
    static void SetRegenerationBudget(std::size_t bytes);
    static std::size_t RegenerationBudget();
    // A regeneration begins: nothing is kept yet (calling thread).
    static void BeginRegeneration();
    // What the runs of this regeneration have kept so far (calling thread).
    static std::size_t RegenerationKept();
    // The limit of a run that starts now: half of what the regeneration has left, at most ByteBudget().
    static std::size_t RunLimit();
    // The most the last finished run of the calling thread had allocated at once, net of
    // what it freed: a run made on a stage worker is accepted when this stays under RunLimit()
    // of the thread that takes it over.
    static std::size_t LastRunPeak();
    // Adds what a run made on another thread keeps to the calling thread's regeneration.
    static void Keep(std::size_t bytes);
    // Caps RunLimit() on the calling thread (0: no cap): the runs of a stage worker, made
    // beside others, share what the regeneration has left.
    static void SetThreadRunCap(std::size_t bytes);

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
