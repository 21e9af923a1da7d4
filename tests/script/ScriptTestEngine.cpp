/*
 * Keeps one script engine per object, from creation to shutdown, and leaves a failed registration
 * in m_Registered for the test to check.
 */
#include "ScriptTestEngine.h"

#include "script/ScriptInterface.h"

using namespace AngelScript;

ScriptTestEngine::ScriptTestEngine()
{
    m_Engine = asCreateScriptEngine();
    m_Registered = RegisterScriptInterface(m_Engine);
}

ScriptTestEngine::~ScriptTestEngine()
{
    if (m_Engine)
        m_Engine->ShutDownAndRelease();
}

bool ScriptTestEngine::Build(const std::string& module, const std::string& text)
{
    // An earlier module of the same name is discarded, so a repeated build starts without its
    // sections.
    asIScriptModule* mod = m_Engine->GetModule(module.c_str(), asGM_ALWAYS_CREATE);
    if (mod->AddScriptSection("script", text.data(), text.size(), 0) < 0)
        return false;
    return mod->Build() >= 0;
}

std::filesystem::path ScriptTestEngine::Fixture(const std::string& name)
{
    return std::filesystem::path(KANTRIX_FIXTURES) / "script" / name;
}
