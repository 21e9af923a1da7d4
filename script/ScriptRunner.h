#pragma once
// The one sequence that runs a script function: create a context, look the
// function up by declaration in the entry's module, prepare, pass object
// arguments, execute, read the result, release. Every run has a wall-time
// budget and a memory budget (ScriptMemoryGuard); past either it is aborted
// with a log and message-list line naming the script. A script exception ends
// only that run, logged with the script's name, the function, the line and
// the exception text.
#include "catalogue/ScriptEntry.h"

#include <angelscript.h>

#include <initializer_list>
#include <string>

enum class ScriptRunResult {
    Finished,     // Execute reported finished
    NoFunction,   // the declaration is not in the module
    Exception,    // a script exception ended the run (logged)
    Aborted,      // the time or memory budget ran out (logged)
    Failed,       // no context, or preparing failed (logged)
};

struct ScriptRunOptions {
    // Wall-time budget of the run; zero or less takes DefaultScriptTimeBudget().
    double m_TimeBudgetSeconds = 0.0;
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
// the garbage collector) contexts under the default time budget. Part of the registration.
void InstallEngineContextCallbacks(AngelScript::asIScriptEngine* engine);

// The process-wide default budget for every run, 10 seconds at start (tests lower it).
void SetDefaultScriptTimeBudget(double seconds);
double DefaultScriptTimeBudget();
