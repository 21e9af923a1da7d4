#pragma once
// Builds a script module whose section has been added, after refusing a text
// that would overflow the engine's recursive parser (see ScriptNesting), make
// it format a message longer than it can (see ScriptNames), or is far larger
// than any script. A refusal is reported as a build failure naming the script.
#include <angelscript.h>

#include <string>

class ScriptBuild {
public:
    // Empty when `text` may be given to the engine; otherwise why not.
    static std::string Refusal(const std::string& text);

    // The module's Build() result, or asERROR after the refusal line
    // "Script <subject> was not built: <why>".
    static int Build(AngelScript::asIScriptModule* module, const std::string& text, const std::string& subject);

    // Why `text` does not become a script of its category, in one line: the refusal,
    // the engine's first compile error ("script (4, 5) : Error : Expected ';'") or the
    // missing entry function; empty when it would load. Builds in a scratch module,
    // without running initialisers and without writing to the log.
    static std::string WhyNotBuilt(AngelScript::asIScriptEngine* engine, int category, const std::string& text);
};
