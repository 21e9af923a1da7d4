#pragma once
// Stages on several cores. A stage script that declares
//     const bool kIndependentRuns = true;
// promises that each run depends only on the objects it is given, its seed
// and the song, never on what an earlier run left in its global variables;
// each of its runs then starts from the variables' first values, wherever it
// runs. A stage whose items (the unique parts, the parts to ornament, the
// render parts) run only such scripts is made by stage-worker threads, each
// with its own copy of the scripts' modules; every item is made under a
// RunCapture (script/RunCapture.h), which holds what it says, gives it a
// random stream of its own and keeps it from the rest of the process. The
// core thread (the user-interface thread, or the window's long-task thread)
// then takes the items over in the song's order: it writes each item's log
// and message lines, adds what its runs keep to the regeneration's memory
// account and leaves the random stream where the item left it, so the song,
// the log and the messages are those of making the items one after another.
// The first item that did not finish cleanly (an exception, a budget, a
// change of the shared song, a script without its copy, more memory than a
// run would have had in order, a message box, a draw before its seed) ends
// the take-over: it and every item after it are put back as they were and
// made again in order.
#include "script/ScriptRunner.h"

#include <angelscript.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

struct ScriptEntry;

// The stage-worker threads a stage may use; 0 (at start) takes the machine's cores.
// Set by front ends at start and by tests, on the core thread.
void SetStageWorkers(int threads);
int StageWorkers();
// Stages with fewer items than this stay on one thread (at start kStageWorkersFrom):
// below it, starting the workers costs about what they save.
constexpr size_t kStageWorkersFrom = 200;
void SetStageWorkersFrom(size_t items);

// Whether the script declares "const bool kIndependentRuns = true" (asked once per module).
bool RunsIndependently(AngelScript::asIScriptEngine* engine, const ScriptEntry& entry);

enum class WorkerStage { UniqueParts, Ornamentation, Render };
constexpr int kWorkerStages = 3;

struct WorkerItems {
    WorkerStage m_Stage = WorkerStage::Render;
    size_t m_Count = 0;
    // Every script the items run (null entries are ignored).
    std::vector<const ScriptEntry*> m_Scripts;
    // Makes item i: the same code on a worker and in order. Its script runs go
    // through RunStageScript.
    std::function<void(size_t)> m_Make;
    // Puts item i back as it was before the workers ran, before it is made again in order.
    std::function<void(size_t)> m_Undo;
};

// Makes the items on stage workers when they may be, and takes them over in order.
// Returns the first item the caller must still make, in order, on this thread: m_Count
// when every one was taken over, 0 when the stage did not run on workers (one thread,
// few items, a script without the declaration or stopped earlier, no engine). The core
// thread.
size_t MakeOnWorkers(AngelScript::asIScriptEngine* engine, const WorkerItems& items);

// Whether the calling thread is a stage worker. Any thread.
bool OnStageWorker();
// RunStageScript on a stage worker: the run of the worker's copy of `script`, captured.
ScriptRunResult RunOnStageWorker(const ScriptEntry& script, int category, std::initializer_list<void*> objectArgs);

// What the last run of a stage did on stage workers (for tests and benchmarks). The core thread.
struct StageWorkersReport {
    int m_Threads = 0;       // 0 when the stage ran on one thread
    size_t m_TakenOver = 0;  // items taken over from the workers
    size_t m_MadeAgain = 0;  // items made again in order after one that did not finish cleanly
};
StageWorkersReport LastStageWorkersReport(WorkerStage stage);
