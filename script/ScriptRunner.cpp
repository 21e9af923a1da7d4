#include "script/ScriptRunner.h"

#include "script/EngineMessage.h"
#include "script/ScriptMemoryGuard.h"

#include <atomic>
#include <chrono>
#include <new>
#include <string>

using namespace AngelScript;

namespace {

std::atomic<double> g_DefaultBudget{10.0};

// Reading the clock on every line would slow scripts down several times;
// every 1024th call is frequent enough for a budget of seconds.
constexpr unsigned kClockCheckInterval = 1024;
// The engine's garbage collector frees a chain of n linked script objects in
// time that grows with n squared (10,000 take over a second), and it does
// so at the next rebuild or at shut-down, where nothing can stop it. A run that
// keeps more collectable objects than this alive is stopped.
constexpr asUINT kMaxCollectableObjects = 10000;
constexpr unsigned kCollectorCheckInterval = 1024;

struct RunWatch {
    std::chrono::steady_clock::time_point m_Deadline;
    double m_Budget = 0.0;
    const ScriptMemoryGuard* m_Memory = nullptr;  // none for code the engine runs itself
    asIScriptEngine* m_Engine = nullptr;
    asUINT m_CollectableAtStart = 0;
    unsigned m_Calls = 0;
    bool m_TimedOut = false;
    ScriptMemoryGuard::Excess m_Excess = ScriptMemoryGuard::Excess::None;

    void Start(asIScriptEngine* engine, double budget)
    {
        m_Budget = budget;
        m_Deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(budget));
        m_Engine = engine;
        if (engine)
            engine->GetGCStatistics(&m_CollectableAtStart);
        m_Calls = 0;
        m_TimedOut = false;
        m_Excess = ScriptMemoryGuard::Excess::None;
    }
};

void LineCallback(asIScriptContext* context, void* param)
{
    auto* watch = static_cast<RunWatch*>(param);
    // Memory can run out within a few passes of a loop, so this is looked at every time.
    const ScriptMemoryGuard::Excess excess =
        watch->m_Memory ? watch->m_Memory->Exceeded() : ScriptMemoryGuard::Excess::None;
    if (excess != ScriptMemoryGuard::Excess::None) {
        watch->m_Excess = excess;
        context->Abort();
        return;
    }
    ++watch->m_Calls;
    if (watch->m_Engine && watch->m_Calls % kCollectorCheckInterval == 0) {
        asUINT collectable = 0;
        watch->m_Engine->GetGCStatistics(&collectable);
        if (collectable > kMaxCollectableObjects && collectable > watch->m_CollectableAtStart) {
            watch->m_Excess = ScriptMemoryGuard::Excess::Objects;
            context->Abort();
            return;
        }
    }
    if (watch->m_Calls % kClockCheckInterval != 0)
        return;
    if (std::chrono::steady_clock::now() >= watch->m_Deadline) {
        watch->m_TimedOut = true;
        context->Abort();
    }
}

// Contexts for script code that the engine runs by itself: initialisers of global
// variables during a build, destructors called by the garbage collector. They get
// the same time budget, counted from the moment the engine asks for the context,
// so such code cannot hang a build, a rebuild or the shut-down.
constexpr asPWORD kWatchUserData = 0x4B525754;  // one tag for this module's context data

// The watch of an engine-run context also owns that code's memory account.
struct EngineRunWatch : RunWatch {
    ScriptMemoryGuard m_Guard;
};

void EngineLineCallback(asIScriptContext* context, void* param)
{
    auto* watch = static_cast<EngineRunWatch*>(param);
    const bool stoppedBefore = watch->m_TimedOut || watch->m_Excess != ScriptMemoryGuard::Excess::None;
    LineCallback(context, param);
    if (stoppedBefore)
        return;
    const asIScriptFunction* function = context->GetFunction();
    const char* module = function && function->GetModuleName() ? function->GetModuleName() : "?";
    const char* declaration = function ? function->GetDeclaration() : "?";
    if (watch->m_TimedOut)
        EngineMessagef("Script code in module %s (%s) ran longer than %g seconds and was stopped", module,
                       declaration, watch->m_Budget);
    else if (watch->m_Excess == ScriptMemoryGuard::Excess::Bytes)
        EngineMessagef("Script code in module %s (%s) used more than %zu MB of memory and was stopped", module,
                       declaration, ScriptMemoryGuard::ByteBudget() >> 20);
    else if (watch->m_Excess == ScriptMemoryGuard::Excess::Objects)
        EngineMessagef("Script code in module %s (%s) kept too many script objects alive and was stopped", module,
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
    watch->Start(engine, DefaultScriptTimeBudget());
    watch->m_Memory = &watch->m_Guard;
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

void ReportException(asIScriptContext* context, const std::string& scriptName)
{
    const asIScriptFunction* function = context->GetExceptionFunction();
    const char* declaration = function ? function->GetDeclaration(true, false, false) : nullptr;
    const char* text = context->GetExceptionString();
    EngineMessagef(MessageKind::RunFault, "Script <%s> stopped by an exception in %s, line %d: %s", scriptName.c_str(),
                   declaration ? declaration : "(unknown function)", context->GetExceptionLineNumber(),
                   text ? text : "");
}

// Prepare, pass the arguments, execute under the budget. The caller owns the context.
ScriptRunResult Execute(asIScriptContext* context, asIScriptFunction* function, const std::string& scriptName,
                        std::initializer_list<void*> objectArgs, const ScriptRunOptions& options)
{
    if (context->Prepare(function) < 0) {
        EngineMessagef(MessageKind::RunFault, "Failed to prepare %s in <%s>", function->GetDeclaration(), scriptName.c_str());
        return ScriptRunResult::Failed;
    }
    asUINT index = 0;
    for (void* object : objectArgs) {
        if (context->SetArgObject(index, object) < 0) {
            EngineMessagef(MessageKind::RunFault, "Failed to pass argument %u to %s in <%s>", index, function->GetDeclaration(),
                           scriptName.c_str());
            return ScriptRunResult::Failed;
        }
        ++index;
    }

    const double budget = BudgetOf(options);
    RunWatch watch;
    watch.Start(context->GetEngine(), budget);
    int result = asERROR;
    {
        ScriptMemoryGuard memory;
        watch.m_Memory = &memory;
        context->SetLineCallback(asFUNCTION(LineCallback), &watch, asCALL_CDECL);
        try {
            result = context->Execute();
        } catch (...) {
            // The engine turns exceptions of native calls into script exceptions; one that
            // still got out must end only this run.
            context->ClearLineCallback();
            EngineMessagef("Script <%s> stopped by an error of the application in %s", scriptName.c_str(),
                           function->GetDeclaration());
            context->Abort();
            return ScriptRunResult::Failed;
        }
        context->ClearLineCallback();
        if (watch.m_Excess == ScriptMemoryGuard::Excess::None)
            watch.m_Excess = memory.Exceeded();
    }
    // Garbage the run left behind is collected now, while it is at most what one run may
    // make, instead of piling up over many runs for one long collection later.
    asUINT collectable = 0;
    context->GetEngine()->GetGCStatistics(&collectable);
    if (collectable > watch.m_CollectableAtStart)
        context->GetEngine()->GarbageCollect(asGC_FULL_CYCLE);

    // A run past a memory limit may end as an exception (a refused allocation) or
    // aborted by the line callback; either way the limit is what stopped it.
    if (result != asEXECUTION_FINISHED && watch.m_Excess == ScriptMemoryGuard::Excess::Bytes) {
        EngineMessagef("Script <%s> used more than %zu MB of memory and was stopped", scriptName.c_str(),
                       ScriptMemoryGuard::ByteBudget() >> 20);
        return ScriptRunResult::Aborted;
    }
    if (result != asEXECUTION_FINISHED && watch.m_Excess == ScriptMemoryGuard::Excess::Objects) {
        EngineMessagef("Script <%s> kept too many script objects alive and was stopped", scriptName.c_str());
        return ScriptRunResult::Aborted;
    }

    switch (result) {
    case asEXECUTION_FINISHED:
        return ScriptRunResult::Finished;
    case asEXECUTION_EXCEPTION:
        ReportException(context, scriptName);
        return ScriptRunResult::Exception;
    case asEXECUTION_ABORTED:
        if (watch.m_TimedOut) {
            EngineMessagef(MessageKind::RunFault, "Script <%s> ran longer than %g seconds and was stopped", scriptName.c_str(), budget);
            return ScriptRunResult::Aborted;
        }
        EngineMessagef(MessageKind::RunFault, "Script <%s> was aborted", scriptName.c_str());
        return ScriptRunResult::Aborted;
    default:
        EngineMessagef(MessageKind::RunFault, "Script <%s> did not finish %s (code %d)", scriptName.c_str(), function->GetDeclaration(),
                       result);
        // A suspended context must not be left half-run.
        context->Abort();
        return ScriptRunResult::Failed;
    }
}

constexpr const char* kDescriptionDeclaration = "string GetDescription()";

}  // namespace

void SetDefaultScriptTimeBudget(double seconds)
{
    if (seconds > 0.0)
        g_DefaultBudget.store(seconds);
}

double DefaultScriptTimeBudget() { return g_DefaultBudget.load(); }

void InstallEngineContextCallbacks(asIScriptEngine* engine)
{
    if (engine)
        engine->SetContextCallbacks(RequestEngineContext, ReturnEngineContext, nullptr);
}

ScriptRunResult RunScriptFunction(asIScriptEngine* engine, const ScriptEntry& entry, const char* declaration,
                                  std::initializer_list<void*> objectArgs, const ScriptRunOptions& options)
{
    if (!engine || !declaration)
        return ScriptRunResult::Failed;
    asIScriptContext* context = engine->CreateContext();
    if (!context) {
        OnEngineMessage("Failed to create the context.");
        return ScriptRunResult::Failed;
    }
    asIScriptModule* module = engine->GetModule(entry.m_Module.c_str(), asGM_ONLY_IF_EXISTS);
    asIScriptFunction* function = module ? module->GetFunctionByDecl(declaration) : nullptr;
    ScriptRunResult result = ScriptRunResult::NoFunction;
    if (function)
        result = Execute(context, function, entry.m_Name, objectArgs, options);
    context->Release();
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
    const ScriptRunResult result = RunDescriptionIn(
        context, engine->GetModule(module.c_str(), asGM_ONLY_IF_EXISTS), scriptName, description, options);
    context->Release();
    return result;
}
