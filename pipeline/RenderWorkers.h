#pragma once
// The render stage on several cores. A render script that declares
//     const bool kIndependentRuns = true;
// promises that each run depends only on its render part, its seed and the
// song, never on what an earlier run left in its global variables; each of its
// runs then starts from the variables' first values, wherever it runs. The
// render parts of such scripts are made by worker threads, each with its own
// copy of the scripts' modules and its own random stream, against a song that
// none of them may change (SharedModel.h). The user-interface thread then
// takes the results over in the song's order: it writes each run's log and
// message lines, adds what the run keeps to the regeneration's memory account
// and leaves the random stream where that run left it, so the song, the log
// and the messages are those of running the parts one after another. The first
// run that did not finish cleanly (an exception, a budget, a change of the
// song, more memory than it would have had in order) ends the take-over: it and
// every render part after it are made again on the user-interface thread.
#include <angelscript.h>

#include <cstddef>
#include <vector>

class RenderPart;
struct ScriptEntry;

// The threads the render stage may use; 0 (at start) takes the machine's cores.
void SetRenderWorkers(int threads);
int RenderWorkers();
// Render stages with fewer render parts than this stay on one thread (at start 200):
// below it, starting the workers costs about what they save.
void SetRenderWorkersFrom(size_t renderParts);

// Whether the script declares "const bool kIndependentRuns = true" (asked once per module).
bool RunsIndependently(AngelScript::asIScriptEngine* engine, const ScriptEntry& entry);

// Makes the render parts on the workers when they may be, and takes them over in order.
// Returns the index of the first render part the caller must still make, in order, on
// this thread: parts.size() when every one was taken over, 0 when the stage did not run
// on workers (one thread, few render parts, a script without the declaration, no engine).
// The parts from that index on have no notes. UI thread.
size_t RenderOnWorkers(AngelScript::asIScriptEngine* engine, const std::vector<RenderPart*>& parts);

// What the last render stage did on workers (for tests and benchmarks).
struct RenderWorkersReport {
    int m_Threads = 0;         // 0 when the stage ran on one thread
    size_t m_TakenOver = 0;    // render parts taken over from the workers
    size_t m_MadeAgain = 0;    // render parts made again in order after a run that did not finish cleanly
};
RenderWorkersReport LastRenderWorkersReport();
