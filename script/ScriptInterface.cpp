#include "script/ScriptInterface.h"

#include "base/Log.h"
#include "base/OutputBudget.h"
#include "model/ModelError.h"
#include "script/BindRange.h"
#include "script/EngineMessage.h"
#include "script/ScriptRunner.h"

using namespace AngelScript;

void ScriptModelErrorHandler(const std::string& message)
{
    Log::Instance().WriteLine(message);
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(message.c_str());
}

namespace {

// A model warning during a run names the script, as a run fault (the tool prints it);
// the same warning again in the run is only counted, and the run's summary says how often.
void ScriptModelWarningHandler(const char* format, const std::string& message)
{
    OutputBudget* budget = OutputBudget::Current();
    if (!budget) {
        Log::Instance().WriteLine(message);
        return;
    }
    if (budget->MayShow("", format))
        OnEngineMessage(MessageKind::RunFault, (budget->Who() + ": " + message).c_str());
}

}  // namespace

bool RegisterScriptInterface(asIScriptEngine* engine)
{
    if (!engine)
        return false;
    bool ok = engine->SetMessageCallback(asFUNCTION(OnEngineMessageInfo), nullptr, asCALL_CDECL) >= 0;
    ok = engine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxScriptCallStack) >= 0 && ok;
    // Without a suspend point per statement the engine still calls the time budget's line
    // callback at every loop pass and function call, and scripts run two to four times faster
    // under the budget; exception line numbers stay available.
    ok = engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, true) >= 0 && ok;
    InstallEngineContextCallbacks(engine);
    SetModelErrorHandler(ScriptModelErrorHandler);
    SetModelWarningHandler(ScriptModelWarningHandler);

    ok = RegisterScriptString(engine) && ok;
    ok = RegisterScriptTime(engine) && ok;
    ok = RegisterScriptGlobals(engine) && ok;
    // Every type before the first method: method declarations name the other types.
    ok = RegisterScriptModelTypes(engine) && ok;
    ok = RegisterSongMethods(engine) && ok;
    ok = RegisterUniquePartMethods(engine) && ok;
    ok = RegisterSentenceMethods(engine) && ok;
    ok = RegisterPhraseMethods(engine) && ok;
    ok = RegisterUniquePhraseMethods(engine) && ok;
    ok = RegisterPartMethods(engine) && ok;
    ok = RegisterRenderPartMethods(engine) && ok;
    ok = RegisterRangeFunctions(engine) && ok;
    return ok;
}
