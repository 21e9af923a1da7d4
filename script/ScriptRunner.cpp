#include "script/ScriptRunner.h"

#include "script/EngineMessage.h"
#include "script/ScriptMemoryGuard.h"

#include <atomic>
#include <chrono>
#include <string>

using namespace AngelScript;

namespace {

std::atomic<double> g_DefaultBudget{10.0};

// Reading the clock on every line would slow scripts down several times;
// every 1024th call is frequent enough for a budget of seconds.
constexpr unsigned kClockCheckInterval = 1024;

struct RunWatch {
    std::chrono::steady_clock::time_point m_Deadline;
    const ScriptMemoryGuard* m_Memory = nullptr;
    unsigned m_Calls = 0;
    bool m_TimedOut = false;
    ScriptMemoryGuard::Excess m_Excess = ScriptMemoryGuard::Excess::None;
};

void LineCallback(asIScriptContext* context, void* param)
{
    auto* watch = static_cast<RunWatch*>(param);
    // Memory can run out within a few passes of a loop, so this is looked at every time.
    const ScriptMemoryGuard::Excess excess = watch->m_Memory->Exceeded();
    if (excess != ScriptMemoryGuard::Excess::None) {
        watch->m_Excess = excess;
        context->Abort();
        return;
    }
    if (++watch->m_Calls % kClockCheckInterval != 0)
        return;
    if (std::chrono::steady_clock::now() >= watch->m_Deadline) {
        watch->m_TimedOut = true;
        context->Abort();
    }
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
    EngineMessagef("Script <%s> stopped by an exception in %s, line %d: %s", scriptName.c_str(),
                   declaration ? declaration : "(unknown function)", context->GetExceptionLineNumber(),
                   text ? text : "");
}

// Prepare, pass the arguments, execute under the budget. The caller owns the context.
ScriptRunResult Execute(asIScriptContext* context, asIScriptFunction* function, const std::string& scriptName,
                        std::initializer_list<void*> objectArgs, const ScriptRunOptions& options)
{
    if (context->Prepare(function) < 0) {
        EngineMessagef("Failed to prepare %s in <%s>", function->GetDeclaration(), scriptName.c_str());
        return ScriptRunResult::Failed;
    }
    asUINT index = 0;
    for (void* object : objectArgs) {
        if (context->SetArgObject(index, object) < 0) {
            EngineMessagef("Failed to pass argument %u to %s in <%s>", index, function->GetDeclaration(),
                           scriptName.c_str());
            return ScriptRunResult::Failed;
        }
        ++index;
    }

    const double budget = BudgetOf(options);
    RunWatch watch;
    watch.m_Deadline = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(budget));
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

    // A run past a memory limit may end as an exception (a refused allocation) or
    // aborted by the line callback; either way the limit is what stopped it.
    if (result != asEXECUTION_FINISHED && watch.m_Excess == ScriptMemoryGuard::Excess::Bytes) {
        EngineMessagef("Script <%s> used more than %zu MB of memory and was stopped", scriptName.c_str(),
                       ScriptMemoryGuard::ByteBudget() >> 20);
        return ScriptRunResult::Aborted;
    }
    if (result != asEXECUTION_FINISHED && watch.m_Excess == ScriptMemoryGuard::Excess::Objects) {
        EngineMessagef("Script <%s> kept more than %ld script objects alive and was stopped", scriptName.c_str(),
                       ScriptMemoryGuard::kMaxLiveEngineObjects);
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
            EngineMessagef("Script <%s> ran longer than %g seconds and was stopped", scriptName.c_str(), budget);
            return ScriptRunResult::Aborted;
        }
        EngineMessagef("Script <%s> was aborted", scriptName.c_str());
        return ScriptRunResult::Aborted;
    default:
        EngineMessagef("Script <%s> did not finish %s (code %d)", scriptName.c_str(), function->GetDeclaration(),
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
