#include "script/ScriptRunner.h"

#include "script/EngineMessage.h"
#include "script/FirstValues.h"
#include "script/ScriptMemoryGuard.h"

#include <atomic>
#include <chrono>
#include <new>
#include <set>
#include <string>

using namespace AngelScript;

namespace {

std::atomic<double> g_DefaultBudget{10.0};
std::atomic<uint64_t> g_DefaultSteps{kDefaultScriptStepBudget};
std::atomic<bool> g_StopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is raised from a signal handler");

// Code the engine runs by itself (global initialisers at every build, destructors
// the collector calls) gets a short budget: a looping initialiser would otherwise
// cost the whole budget at every start of the program.
constexpr double kEngineRunSeconds = 1.0;
constexpr uint64_t kEngineRunStepDivisor = 20;

// Reading the clock on every line would slow scripts down several times;
// every 1024th call is frequent enough for a budget of seconds.
constexpr unsigned kClockCheckInterval = 1024;
// The engine's garbage collector frees a chain of n linked script objects in
// time that grows with n squared (10,000 take over a second), and it does
// so at the next rebuild or at shut-down, where nothing can stop it. A run that
// keeps more collectable objects than this alive is stopped.
constexpr asUINT kMaxCollectableObjects = 10000;
constexpr unsigned kCollectorCheckInterval = 1024;

// What one run may write to the log through Log(); past either, its lines are dropped.
constexpr int kMaxLogLinesPerRun = 1000;
constexpr size_t kMaxLogBytesPerRun = size_t{1} << 20;

struct RunWatch {
    std::chrono::steady_clock::time_point m_Deadline;
    double m_Budget = 0.0;
    uint64_t m_StepBudget = 0;
    const ScriptMemoryGuard* m_Memory = nullptr;
    asIScriptEngine* m_Engine = nullptr;
    asUINT m_CollectableAtStart = 0;
    uint64_t m_Steps = 0;
    bool m_TimedOut = false;
    bool m_OutOfSteps = false;
    bool m_Interrupted = false;
    ScriptMemoryGuard::Excess m_Excess = ScriptMemoryGuard::Excess::None;
    bool m_StopPending = false;
    uint64_t m_PendingSince = 0;
    // Code the engine runs by itself (initialisers, destructors) is called from places
    // that do not expect an exception from an allocation: it is aborted.
    bool m_AbortToStop = false;
    std::string m_ScriptName;
    int m_LogLines = 0;
    size_t m_LogBytes = 0;
    bool m_LogDropped = false;

    void Start(asIScriptEngine* engine, double budget, uint64_t steps)
    {
        m_Budget = budget;
        m_StepBudget = steps;
        m_Deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(budget));
        m_Engine = engine;
        if (engine)
            engine->GetGCStatistics(&m_CollectableAtStart);
        m_Steps = 0;
        m_TimedOut = false;
        m_OutOfSteps = false;
        m_Interrupted = false;
        m_StopPending = false;
        m_Excess = ScriptMemoryGuard::Excess::None;
    }

    // The budget is spent: end the run (see kStopGraceSteps).
    void Stop(asIScriptContext* context)
    {
        if (m_AbortToStop) {
            context->Abort();
            return;
        }
        if (!m_StopPending) {
            m_StopPending = true;
            m_PendingSince = m_Steps;
            ScriptMemoryGuard::RefuseRest();
        }
    }

    bool Stopped() const
    {
        return m_TimedOut || m_OutOfSteps || m_Interrupted || m_Excess != ScriptMemoryGuard::Excess::None;
    }
};

// The run in progress on this thread (innermost), for the log cap.
thread_local RunWatch* t_CurrentRun = nullptr;

struct CurrentRun {
    explicit CurrentRun(RunWatch* watch) : m_Previous(t_CurrentRun) { t_CurrentRun = watch; }
    ~CurrentRun() { t_CurrentRun = m_Previous; }
    RunWatch* m_Previous;
};

// Scripts stopped by a budget in this regeneration: they are not run again in it.
std::set<std::string> g_Stopped;
std::set<std::string> g_SkipAnnounced;
// Runs on this thread leave the two alone (DetachedScriptRuns).
thread_local bool t_Detached = false;

std::string StopKey(asIScriptEngine* engine, const ScriptEntry& entry)
{
    return std::to_string(reinterpret_cast<uintptr_t>(engine)) + "\n" + entry.m_Module + "\n" + entry.m_Path;
}

// Ends the run by an exception, not by Abort(): the engine (2.35) cleans up an
// aborted context wrongly when a call was under way inside the argument list of
// another call (the string constant of SetParam passed, its second argument
// still being computed by a script function): it frees stack slots of that
// argument list that were never made, which corrupts memory. The wall-clock
// budget ended runs at such points by chance, and the corruption showed as a
// null read in RenderPart::ComputePitch during loads. An exception raised in a
// native call unwinds such a stack correctly, so a spent budget makes the run's
// next allocation fail (see ScriptMemoryGuard::RefuseRest), which the engine turns
// into a script exception. A loop that allocates nothing is aborted after
// kStopGraceSteps more steps.
constexpr uint64_t kStopGraceSteps = 100000;

// Called at every loop pass and function entry of the script: one step. The step
// count alone decides a run's length, so a song does not depend on the machine;
// the wall clock only backs it up.
void LineCallback(asIScriptContext* context, void* param)
{
    auto* watch = static_cast<RunWatch*>(param);
    ++watch->m_Steps;
    if (watch->m_StopPending) {
        if (watch->m_Steps - watch->m_PendingSince > kStopGraceSteps)
            context->Abort();
        return;
    }
    if (watch->m_Steps > watch->m_StepBudget) {
        watch->m_OutOfSteps = true;
        watch->Stop(context);
        return;
    }
    // Memory can run out within a few passes of a loop, so this is looked at every time.
    const ScriptMemoryGuard::Excess excess =
        watch->m_Memory ? watch->m_Memory->Exceeded() : ScriptMemoryGuard::Excess::None;
    if (excess != ScriptMemoryGuard::Excess::None) {
        watch->m_Excess = excess;
        watch->Stop(context);
        return;
    }
    if (watch->m_Steps % kCollectorCheckInterval == 0 && watch->m_Engine) {
        asUINT collectable = 0;
        watch->m_Engine->GetGCStatistics(&collectable);
        if (collectable > kMaxCollectableObjects && collectable > watch->m_CollectableAtStart) {
            watch->m_Excess = ScriptMemoryGuard::Excess::Objects;
            watch->Stop(context);
            return;
        }
    }
    if (watch->m_Steps % kClockCheckInterval != 0)
        return;
    if (g_StopRequested.load(std::memory_order_relaxed)) {
        watch->m_Interrupted = true;
        watch->Stop(context);
        return;
    }
    if (std::chrono::steady_clock::now() >= watch->m_Deadline) {
        watch->m_TimedOut = true;
        watch->Stop(context);
    }
}

// Contexts for script code that the engine runs by itself: initialisers of global
// variables during a build, destructors called by the garbage collector. They get
// the short budget, counted from the moment the engine asks for the context, so
// such code cannot hang a build, a rebuild or the shut-down.
constexpr asPWORD kWatchUserData = 0x4B525754;  // one tag for this module's context data

// The watch of an engine-run context also owns that code's memory account.
struct EngineRunWatch : RunWatch {
    ScriptMemoryGuard m_Guard;
    bool m_Reported = false;
};

void EngineLineCallback(asIScriptContext* context, void* param)
{
    auto* watch = static_cast<EngineRunWatch*>(param);
    LineCallback(context, param);
    if (!watch->Stopped() || watch->m_Reported)
        return;
    watch->m_Reported = true;
    const asIScriptFunction* function = context->GetFunction();
    const char* module = function && function->GetModuleName() ? function->GetModuleName() : "?";
    const char* declaration = function ? function->GetDeclaration() : "?";
    if (watch->m_TimedOut)
        EngineMessagef(MessageKind::RunFault,
                       "Script code in module %s (%s) ran longer than %g seconds and was stopped", module, declaration,
                       watch->m_Budget);
    else if (watch->m_OutOfSteps)
        EngineMessagef(MessageKind::RunFault, "Script code in module %s (%s) ran more than %llu steps and was stopped",
                       module, declaration, static_cast<unsigned long long>(watch->m_StepBudget));
    else if (watch->m_Excess == ScriptMemoryGuard::Excess::Bytes)
        EngineMessagef(MessageKind::RunFault,
                       "Script code in module %s (%s) used more than %zu MB of memory and was stopped", module,
                       declaration, watch->m_Guard.Limit() >> 20);
    else if (watch->m_Excess == ScriptMemoryGuard::Excess::Objects)
        EngineMessagef(MessageKind::RunFault,
                       "Script code in module %s (%s) kept too many script objects alive and was stopped", module,
                       declaration);
    else if (watch->m_Interrupted)
        EngineMessagef(MessageKind::RunFault, "Script code in module %s (%s) was stopped by a request to end", module,
                       declaration);
}

asIScriptContext* RequestEngineContext(asIScriptEngine* engine, void*)
{
    asIScriptContext* context = engine->CreateContext();
    if (!context)
        return nullptr;
    auto* watch = new (std::nothrow) EngineRunWatch;
    if (!watch)
        return context;
    const uint64_t steps = DefaultScriptStepBudget() / kEngineRunStepDivisor;
    watch->Start(engine, std::min(kEngineRunSeconds, DefaultScriptTimeBudget()), steps > 0 ? steps : 1);
    watch->m_Memory = &watch->m_Guard;
    watch->m_AbortToStop = true;
    context->SetUserData(watch, kWatchUserData);
    context->SetLineCallback(asFUNCTION(EngineLineCallback), watch, asCALL_CDECL);
    return context;
}

void ReturnEngineContext(asIScriptEngine*, asIScriptContext* context, void*)
{
    if (!context)
        return;
    delete static_cast<EngineRunWatch*>(context->SetUserData(nullptr, kWatchUserData));
    context->Release();
}

double BudgetOf(const ScriptRunOptions& options)
{
    return options.m_TimeBudgetSeconds > 0.0 ? options.m_TimeBudgetSeconds : DefaultScriptTimeBudget();
}

uint64_t StepsOf(const ScriptRunOptions& options)
{
    return options.m_StepBudget > 0 ? options.m_StepBudget : DefaultScriptStepBudget();
}

void ReportException(asIScriptContext* context, const std::string& scriptName)
{
    const asIScriptFunction* function = context->GetExceptionFunction();
    const char* declaration = function ? function->GetDeclaration(true, false, false) : nullptr;
    const char* text = context->GetExceptionString();
    EngineMessagef(MessageKind::RunFault, "Script <%s> stopped by an exception in %s, line %d: %s", scriptName.c_str(),
                   declaration ? declaration : "(unknown function)", context->GetExceptionLineNumber(),
                   text ? text : "");
}

// Prepare, pass the arguments, execute under the budgets. The caller owns the context.
ScriptRunResult Execute(asIScriptContext* context, asIScriptFunction* function, const std::string& scriptName,
                        std::initializer_list<void*> objectArgs, const ScriptRunOptions& options)
{
    if (context->Prepare(function) < 0) {
        EngineMessagef(MessageKind::RunFault, "Failed to prepare %s in <%s>", function->GetDeclaration(),
                       scriptName.c_str());
        return ScriptRunResult::Failed;
    }
    asUINT index = 0;
    for (void* object : objectArgs) {
        if (context->SetArgObject(index, object) < 0) {
            EngineMessagef(MessageKind::RunFault, "Failed to pass argument %u to %s in <%s>", index,
                           function->GetDeclaration(), scriptName.c_str());
            return ScriptRunResult::Failed;
        }
        ++index;
    }

    const double budget = BudgetOf(options);
    RunWatch watch;
    watch.Start(context->GetEngine(), budget, StepsOf(options));
    watch.m_ScriptName = scriptName;
    int result = asERROR;
    size_t byteLimit = 0;
    // What the update's earlier runs keep: past half of what an update may keep, that, not
    // this run's own use, is what leaves the run little room.
    const size_t keptBefore = ScriptMemoryGuard::RegenerationKept();
    {
        CurrentRun current(&watch);
        ScriptMemoryGuard memory;
        byteLimit = memory.Limit();
        watch.m_Memory = &memory;
        context->SetLineCallback(asFUNCTION(LineCallback), &watch, asCALL_CDECL);
        try {
            result = context->Execute();
        } catch (...) {
            // The engine turns exceptions of native calls into script exceptions; one that
            // still got out must end only this run.
            context->ClearLineCallback();
            EngineMessagef(MessageKind::RunFault, "Script <%s> stopped by an error of the application in %s",
                           scriptName.c_str(), function->GetDeclaration());
            context->Abort();
            return ScriptRunResult::Failed;
        }
        context->ClearLineCallback();
        // The refused allocation of a spent budget is the budget's stop.
        if (result == asEXECUTION_EXCEPTION && watch.m_StopPending)
            result = asEXECUTION_ABORTED;
        if (watch.m_Excess == ScriptMemoryGuard::Excess::None)
            watch.m_Excess = memory.Exceeded();
        // Garbage the run left behind is collected now, while it is at most what one run may
        // make, instead of piling up over many runs for one long collection later; inside the
        // account, so that what it frees is not counted as kept.
        asUINT collectable = 0;
        context->GetEngine()->GetGCStatistics(&collectable);
        if (collectable > watch.m_CollectableAtStart)
            context->GetEngine()->GarbageCollect(asGC_FULL_CYCLE);
    }

    // A run past a memory limit may end as an exception (a refused allocation) or
    // aborted by the line callback; either way the limit is what stopped it.
    if (result != asEXECUTION_FINISHED && watch.m_Excess == ScriptMemoryGuard::Excess::Bytes) {
        const size_t budget = ScriptMemoryGuard::RegenerationBudget();
        if (keptBefore > budget / 2)
            EngineMessagef(MessageKind::RunFault,
                           "Script <%s> was stopped for memory: the scripts of this update already keep %zu of the "
                           "%zu MB they may keep together",
                           scriptName.c_str(), keptBefore >> 20, budget >> 20);
        else
            EngineMessagef(MessageKind::RunFault, "Script <%s> used more than %zu MB of memory and was stopped",
                           scriptName.c_str(), byteLimit >> 20);
        return ScriptRunResult::Aborted;
    }
    if (result != asEXECUTION_FINISHED && watch.m_Excess == ScriptMemoryGuard::Excess::Objects) {
        EngineMessagef(MessageKind::RunFault, "Script <%s> kept too many script objects alive and was stopped",
                       scriptName.c_str());
        return ScriptRunResult::Aborted;
    }

    switch (result) {
    case asEXECUTION_FINISHED: return ScriptRunResult::Finished;
    case asEXECUTION_EXCEPTION: ReportException(context, scriptName); return ScriptRunResult::Exception;
    case asEXECUTION_ABORTED:
        if (watch.m_OutOfSteps) {
            EngineMessagef(MessageKind::RunFault, "Script <%s> ran more than %llu steps and was stopped",
                           scriptName.c_str(), static_cast<unsigned long long>(watch.m_StepBudget));
            return ScriptRunResult::Aborted;
        }
        if (watch.m_TimedOut) {
            EngineMessagef(MessageKind::RunFault, "Script <%s> ran longer than %g seconds and was stopped",
                           scriptName.c_str(), budget);
            return ScriptRunResult::Aborted;
        }
        if (watch.m_Interrupted) {
            EngineMessagef(MessageKind::RunFault, "Script <%s> was stopped by a request to end", scriptName.c_str());
            return ScriptRunResult::Interrupted;
        }
        EngineMessagef(MessageKind::RunFault, "Script <%s> was aborted", scriptName.c_str());
        return ScriptRunResult::Aborted;
    default:
        EngineMessagef(MessageKind::RunFault, "Script <%s> did not finish %s (code %d)", scriptName.c_str(),
                       function->GetDeclaration(), result);
        // A suspended context must not be left half-run.
        context->Abort();
        return ScriptRunResult::Failed;
    }
}

constexpr const char* kDescriptionDeclaration = "string GetDescription()";

// Sets the module's global variables to their first values on `context`, under budgets
// of their own, as a run would be. Aborted when a budget stopped an initialiser (the
// script is then stopped for the regeneration, as a run would be).
ScriptRunResult ResetGlobals(asIScriptContext* context, asIScriptModule* module, const std::string& scriptName,
                             const ScriptRunOptions& options)
{
    RunWatch watch;
    watch.Start(context->GetEngine(), BudgetOf(options), StepsOf(options));
    watch.m_ScriptName = scriptName;
    int result = asERROR;
    {
        CurrentRun current(&watch);
        ScriptMemoryGuard memory;
        watch.m_Memory = &memory;
        context->SetLineCallback(asFUNCTION(LineCallback), &watch, asCALL_CDECL);
        try {
            result = RestoreFirstValues(module, context);
        } catch (...) {
            result = asERROR;
        }
        context->ClearLineCallback();
    }
    if (result >= 0)
        return ScriptRunResult::Finished;
    EngineMessagef(MessageKind::RunFault, "Script <%s>: its global variables could not be set to their first values",
                   scriptName.c_str());
    return watch.Stopped() ? ScriptRunResult::Aborted : ScriptRunResult::Failed;
}

}  // namespace

void SetDefaultScriptTimeBudget(double seconds)
{
    if (seconds > 0.0)
        g_DefaultBudget.store(seconds);
}

double DefaultScriptTimeBudget() { return g_DefaultBudget.load(); }

void SetDefaultScriptStepBudget(uint64_t steps)
{
    if (steps > 0)
        g_DefaultSteps.store(steps);
}

uint64_t DefaultScriptStepBudget() { return g_DefaultSteps.load(); }

void BeginScriptRegeneration()
{
    g_Stopped.clear();
    g_SkipAnnounced.clear();
    ScriptMemoryGuard::BeginRegeneration();
}

bool ScriptStoppedInRegeneration(asIScriptEngine* engine, const ScriptEntry& entry)
{
    return g_Stopped.count(StopKey(engine, entry)) > 0;
}

DetachedScriptRuns::DetachedScriptRuns() : m_Previous(t_Detached) { t_Detached = true; }

DetachedScriptRuns::~DetachedScriptRuns() { t_Detached = m_Previous; }

void RequestScriptStop() { g_StopRequested.store(true); }

bool ScriptStopRequested() { return g_StopRequested.load(); }

void ClearScriptStopRequest() { g_StopRequested.store(false); }

bool ScriptRunMayLog(size_t bytes)
{
    RunWatch* run = t_CurrentRun;
    if (!run)
        return true;
    if (run->m_LogDropped)
        return false;
    ++run->m_LogLines;
    run->m_LogBytes += bytes;
    if (run->m_LogLines <= kMaxLogLinesPerRun && run->m_LogBytes <= kMaxLogBytesPerRun)
        return true;
    run->m_LogDropped = true;
    EngineMessagef(MessageKind::RunFault,
                   "Script <%s> wrote more than %d lines or %zu KB in one run; its further messages were dropped",
                   run->m_ScriptName.c_str(), kMaxLogLinesPerRun, kMaxLogBytesPerRun >> 10);
    return false;
}

void InstallEngineContextCallbacks(asIScriptEngine* engine)
{
    if (!engine)
        return;
    engine->SetContextCallbacks(RequestEngineContext, ReturnEngineContext, nullptr);
    InstallFirstValuesCleanup(engine);
}

ScriptRunResult RunScriptFunction(asIScriptEngine* engine, const ScriptEntry& entry, const char* declaration,
                                  std::initializer_list<void*> objectArgs, const ScriptRunOptions& options)
{
    if (!engine || !declaration)
        return ScriptRunResult::Failed;
    if (g_StopRequested.load())
        return ScriptRunResult::Interrupted;
    const bool detached = t_Detached;
    const std::string key = detached ? std::string() : StopKey(engine, entry);
    if (!detached && g_Stopped.count(key)) {
        if (g_SkipAnnounced.insert(key).second)
            EngineMessagef(MessageKind::RunFault,
                           "Script <%s> was stopped by a budget in this regeneration and is not run again in it",
                           entry.m_Name.c_str());
        return ScriptRunResult::Aborted;
    }
    asIScriptContext* context = engine->CreateContext();
    if (!context) {
        OnEngineMessage("Failed to create the context.");
        return ScriptRunResult::Failed;
    }
    asIScriptFunction* function = options.m_Function;
    asIScriptModule* module =
        function ? function->GetModule() : engine->GetModule(entry.m_Module.c_str(), asGM_ONLY_IF_EXISTS);
    if (!function && module)
        function = module->GetFunctionByDecl(declaration);
    ScriptRunResult result = function ? ScriptRunResult::Finished : ScriptRunResult::NoFunction;
    if (function && options.m_ResetGlobals)
        result = ResetGlobals(context, module, entry.m_Name, options);
    if (result == ScriptRunResult::Finished)
        result = Execute(context, function, entry.m_Name, objectArgs, options);
    context->Release();
    if (result == ScriptRunResult::Aborted && !detached)
        g_Stopped.insert(key);
    return result;
}

ScriptRunResult RunDescriptionIn(asIScriptContext* context, asIScriptModule* module, const std::string& scriptName,
                                 std::string& description, const ScriptRunOptions& options)
{
    if (!context || !module)
        return ScriptRunResult::Failed;
    asIScriptFunction* function = module->GetFunctionByDecl(kDescriptionDeclaration);
    if (!function)
        return ScriptRunResult::NoFunction;
    const ScriptRunResult result = Execute(context, function, scriptName, {}, options);
    if (result == ScriptRunResult::Finished) {
        const auto* text = static_cast<const std::string*>(context->GetReturnObject());
        description = text ? *text : std::string();
    }
    return result;
}

ScriptRunResult RunDescription(asIScriptEngine* engine, const std::string& module, const std::string& scriptName,
                               std::string& description, const ScriptRunOptions& options)
{
    if (!engine)
        return ScriptRunResult::Failed;
    asIScriptContext* context = engine->CreateContext();
    if (!context) {
        OnEngineMessage("Failed to create the context.");
        return ScriptRunResult::Failed;
    }
    const ScriptRunResult result = RunDescriptionIn(context, engine->GetModule(module.c_str(), asGM_ONLY_IF_EXISTS),
                                                    scriptName, description, options);
    context->Release();
    return result;
}
