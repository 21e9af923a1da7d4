#pragma once
// The one sequence that runs a script function: create a context, look the
// function up by declaration in the entry's module, prepare, pass object
// arguments, execute, read the result, release. Every run has a budget of
// steps (loop passes and function calls: the same on every machine, so a song
// depends only on its seeds and scripts), a wall-time budget as a backstop and
// a memory budget (ScriptMemoryGuard); past any of them it is aborted with a
// log and message-list line of kind RunFault naming the script, and that script
// is not run again in the same regeneration. A script exception ends only that
// run, logged with the script's name, the function, the line and the exception
// text. A run's own log lines are capped.
#include "catalogue/ScriptEntry.h"

#include <angelscript.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

enum class ScriptRunResult {
    Finished,     // Execute reported finished
    NoFunction,   // the declaration is not in the module
    Exception,    // a script exception ended the run (logged)
    Aborted,      // a step, time or memory budget ran out, now or earlier in the regeneration (logged)
    Failed,       // no context, or preparing failed (logged)
    Interrupted,  // the program was asked to end (RequestScriptStop)
};

// The steps a run may take: far more than any shipped script needs for a long song,
// and a few seconds of an endless loop.
constexpr uint64_t kDefaultScriptStepBudget = 100000000;

struct ScriptRunOptions {
    // Wall-time backstop of the run; zero or less takes DefaultScriptTimeBudget().
    double m_TimeBudgetSeconds = 0.0;
    // Steps of the run; zero takes DefaultScriptStepBudget().
    uint64_t m_StepBudget = 0;
    // The module's global variables are set to their first values before the run (under
    // the run's budgets), so the run does not depend on what earlier runs left in them.
    bool m_ResetGlobals = false;
    // The function to run when the caller has it at hand (a stage worker keeps its copies'
    // entry functions): looking it up by name and declaration costs microseconds per run.
    AngelScript::asIScriptFunction* m_Function = nullptr;
};

// Runs `declaration` of `entry`'s module with the given objects as arguments 0, 1, ...
ScriptRunResult RunScriptFunction(AngelScript::asIScriptEngine* engine, const ScriptEntry& entry,
                                  const char* declaration, std::initializer_list<void*> objectArgs,
                                  const ScriptRunOptions& options = {});

// Runs "string GetDescription()" when the module has it; `description` receives the text.
ScriptRunResult RunDescription(AngelScript::asIScriptEngine* engine, const std::string& module,
                               const std::string& scriptName, std::string& description,
                               const ScriptRunOptions& options = {});

// The same on a context the caller created (the loader creates it first, to report a missing
// context before anything else). The context is left prepared-or-finished; the caller releases it.
ScriptRunResult RunDescriptionIn(AngelScript::asIScriptContext* context, AngelScript::asIScriptModule* module,
                                 const std::string& scriptName, std::string& description,
                                 const ScriptRunOptions& options = {});

// Gives the code the engine runs by itself (global variable initialisers, destructors run by
// the garbage collector) contexts under the default time budget, and lets the engine free
// what the runner keeps per module (FirstValues.h). Part of the registration.
void InstallEngineContextCallbacks(AngelScript::asIScriptEngine* engine);

// The process-wide default budgets for every run: 10 seconds (the backstop) and
// kDefaultScriptStepBudget steps at start (tests lower them). Code the engine runs
// by itself (global initialisers, destructors) gets at most 1 second and a
// twentieth of the steps.
void SetDefaultScriptTimeBudget(double seconds);
double DefaultScriptTimeBudget();
void SetDefaultScriptStepBudget(uint64_t steps);
uint64_t DefaultScriptStepBudget();

// A regeneration of the song begins: scripts stopped by a budget before may run
// again, and the memory the runs keep in the song is counted from zero.
void BeginScriptRegeneration();

// Whether `entry`'s script was stopped by a budget in this regeneration (its next run is skipped).
bool ScriptStoppedInRegeneration(AngelScript::asIScriptEngine* engine, const ScriptEntry& entry);

// While one lives on a thread, the runs made there are detached from the regeneration's
// list of stopped scripts: a run neither skips a script stopped earlier nor marks one as
// stopped. A stage worker's runs are taken over in order later, and the core thread makes
// one that did not finish again itself, where the list is kept (RunCapture installs it).
class DetachedScriptRuns {
public:
    DetachedScriptRuns();
    ~DetachedScriptRuns();
    DetachedScriptRuns(const DetachedScriptRuns&) = delete;
    DetachedScriptRuns& operator=(const DetachedScriptRuns&) = delete;

private:
    bool m_Previous;
};

// Asks every run to end soon and later runs not to start (safe in a signal handler).
void RequestScriptStop();
bool ScriptStopRequested();
void ClearScriptStopRequest();

// Whether the run in progress may write one more log line of `bytes` bytes; past
// its cap, false, and the first refusal logs one line saying further messages
// were dropped. Outside a run always true.
bool ScriptRunMayLog(size_t bytes);
