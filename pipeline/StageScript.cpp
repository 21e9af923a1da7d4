#include "pipeline/StageScript.h"

#include "app/App.h"
#include "app/Log.h"
#include "script/ScriptCategory.h"
#include "script/ScriptEntry.h"

ScriptRunResult RunStageScript(const ScriptEntry* script, int category, std::initializer_list<void*> objectArgs)
{
    const ScriptCategoryInfo& info = CategoryInfo(category);
    if (!script) {
        Log::Write("No %s script: stage skipped", info.m_DisplayName);
        return ScriptRunResult::Failed;
    }
    AngelScript::asIScriptEngine* engine = App::Instance().m_Engine;
    if (!engine) {
        Log::Write("No script engine: %s stage skipped", info.m_DisplayName);
        return ScriptRunResult::Failed;
    }
    return RunScriptFunction(engine, *script, info.m_EntryDeclaration, objectArgs);
}
