#pragma once
// An engine with the whole script interface registered, for the script tests.
#include "catalogue/ScriptCatalogue.h"

#include <angelscript.h>

#include <filesystem>
#include <string>

class ScriptTestEngine {
public:
    ScriptTestEngine();
    ~ScriptTestEngine();
    ScriptTestEngine(const ScriptTestEngine&) = delete;
    ScriptTestEngine& operator=(const ScriptTestEngine&) = delete;

    AngelScript::asIScriptEngine* Engine() const { return m_Engine; }
    // Builds `text` as a module of that name; true when the build succeeded.
    bool Build(const std::string& module, const std::string& text);
    // A fixture file under tests/fixtures/script.
    static std::filesystem::path Fixture(const std::string& name);

    bool m_Registered = false;

private:
    AngelScript::asIScriptEngine* m_Engine = nullptr;
};
