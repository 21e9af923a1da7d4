/*
 * Looks up what the category needs, turns away a run with no script or no engine, then routes the
 * rest: a stage worker runs its own captured copy of the module, while other threads run the
 * script's module directly.
 */
#include "pipeline/StageScript.h"

#include "base/Log.h"
#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "pipeline/ProjectOwner.h"
#include "pipeline/StageWorkers.h"

ScriptRunResult RunStageScript(const ScriptEntry* script, int category, std::initializer_list<void*> objectArgs)
{
    // Fetched before the checks because both skip messages name the category.
    const ScriptCategoryInfo& info = CategoryInfo(category);
    if (!script) {
        Log::Write("No %s script: stage skipped", info.m_DisplayName);
        return ScriptRunResult::Failed;
    }
    ProjectOwner* owner = CurrentProjectOwner();
    AngelScript::asIScriptEngine* engine = owner ? owner->ScriptEngine() : nullptr;
    if (!engine) {
        Log::Write("No script engine: %s stage skipped", info.m_DisplayName);
        return ScriptRunResult::Failed;
    }
    // Stays below the null check, since both routes dereference script.
    if (OnStageWorker())
        return RunOnStageWorker(*script, category, objectArgs);
    // A script whose runs stand alone starts each from its variables' first values,
    // here as on the stage workers.
    ScriptRunOptions options;
    options.m_ResetGlobals = RunsIndependently(engine, *script);
    return RunScriptFunction(engine, *script, info.m_EntryDeclaration, objectArgs, options);
}
