#pragma once
// What a script run on a stage-worker thread would otherwise do to the
// process, caught so that the core thread can replay it afterwards, in the
// song's order, as if the run had been made there. A stage script reaches the
// process through the log, the Output page's message list, message boxes,
// the random generator, the shared song, the update's memory account and the
// regeneration's list of stopped scripts; a worker's item must leave each of
// them untouched (the take-over writes, delivers, keeps and reseeds later) or
// be made again in order. One object installs every redirection on the
// calling thread for one item of a stage, and removes it when it ends.
//
// base/ProcessState.h says of every piece of process-wide state how a stage
// worker treats it; what it captures, it names by the names in kPieces, and a
// test holds the two against each other, so a new way for a script to reach
// shared state that nothing captures fails there.
#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/Random.h"
#include "script/EngineMessage.h"
#include "script/ScriptRunner.h"
#include "script/SharedModel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One script run of a captured item: the most it had allocated at once (net of what it
// freed) and what it kept of the memory account when it ended.
struct CapturedRun {
    size_t m_Peak = 0;
    size_t m_Kept = 0;
};

// What an item made under a capture left for the core thread to take over.
struct CapturedItem {
    std::vector<std::string> m_Log;       // its log lines, in order
    std::vector<HeldMessage> m_Messages;  // its message-list lines, in order
    std::vector<CapturedRun> m_Runs;      // its script runs, in order
    // Whether it seeded or drew from its own stream, and where that stream ended.
    bool m_Random = false;
    uint32_t m_RandomState = 1;
    int32_t m_Seed = 0;
    // It asked for what only the core thread may give: a message box, a draw before its
    // first seed (which would have continued the stream of the items before it) or a
    // change of the shared song. Made again in order, it gets it there.
    bool m_NeedsCoreThread = false;
};

class RunCapture {
public:
    // Installs every redirection on the calling thread; what the item says is held in `item`.
    explicit RunCapture(CapturedItem& item);
    // Ends a run still open, records where the item's random stream ended and whether it
    // asked for a message box or drew unseeded, and removes every redirection.
    ~RunCapture();
    RunCapture(const RunCapture&) = delete;
    RunCapture& operator=(const RunCapture&) = delete;

    // Brackets one script run of the item. The run is counted on this thread's own memory
    // account, from zero, and may use at most `memoryCap` bytes (its share of what the
    // update has left); while it lasts, a script method may change nothing of the shared
    // song but `own` (null: the run reaches only objects its item owns, and nothing is
    // refused). EndRun records the run and answers what it kept.
    void BeginRun(const void* own, size_t memoryCap);
    size_t EndRun();

    // On the core thread, in the song's order: what the item held, as if it had been made
    // there (its log lines, its messages, and the process-wide random stream left where
    // its own ended). What its runs kept is the caller's to add, after its own checks.
    static void Replay(const CapturedItem& item);

    // The redirections it installs, by the names base/ProcessState.h gives them.
    static constexpr const char* kPieces[] = {
        "held log lines",      // Log::Hold: the item's log lines, written by the take-over
        "held messages",       // MessageListHold: its message-list lines, delivered by the take-over
        "own random stream",   // OwnRandomStream: the take-over leaves the process-wide one where it ended
        "no message boxes",    // NoMessageBoxes: a box asked for sends the item back to be made in order
        "shared-model scope",  // SharedModelScope: only the run's own object of the song may change
        "memory account",      // the thread's own account per run, capped; the held lines are uncounted
        "detached runs",       // DetachedScriptRuns: the list of stopped scripts is the core thread's
    };

private:
    CapturedItem& m_Item;
    Log::Hold m_Log;
    MessageListHold m_Messages;
    OwnRandomStream m_Random;
    NoMessageBoxes m_Boxes;
    DetachedScriptRuns m_Detached;
    std::optional<SharedModelScope> m_Shared;
    bool m_InRun = false;
};
