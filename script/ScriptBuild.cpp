#include "script/ScriptBuild.h"

#include "script/EngineMessage.h"
#include "script/ScriptFile.h"
#include "script/ScriptNesting.h"

using namespace AngelScript;

std::string ScriptBuild::Refusal(const std::string& text)
{
    if (text.size() > static_cast<size_t>(kMaxScriptFileSize))
        return "the file is larger than the " + std::to_string(kMaxScriptFileSize >> 10) + " KiB a script may have";
    return ScriptNesting::Check(text);
}

int ScriptBuild::Build(asIScriptModule* module, const std::string& text, const std::string& subject)
{
    if (!module)
        return asERROR;
    const std::string refusal = Refusal(text);
    if (!refusal.empty()) {
        EngineMessagef(MessageKind::BuildFailure, "Script <%s> was not built: %s", subject.c_str(), refusal.c_str());
        return asERROR;
    }
    return module->Build();
}
