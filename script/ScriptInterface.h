#pragma once
// The whole interface stage scripts see: the string type, Time, the global
// functions and the seven model types with their methods. Registered once per
// engine, before any script is built; it never changes afterwards.
#include <angelscript.h>

#include <string>

// Installs the message callback, sets the call-stack limit, installs the model
// error handler and registers everything, in the fixed order. True when the
// engine accepted every registration (refusals also reach the log through the
// message callback).
bool RegisterScriptInterface(AngelScript::asIScriptEngine* engine);

// The most nested script calls a run may make; endless recursion then ends in a
// script exception instead of exhausting memory.
constexpr unsigned kMaxScriptCallStack = 2000;

// The pieces, in registration order (each answers whether every call succeeded).
bool RegisterScriptString(AngelScript::asIScriptEngine* engine);
bool RegisterScriptTime(AngelScript::asIScriptEngine* engine);
bool RegisterScriptGlobals(AngelScript::asIScriptEngine* engine);
bool RegisterScriptModelTypes(AngelScript::asIScriptEngine* engine);
bool RegisterSongMethods(AngelScript::asIScriptEngine* engine);
bool RegisterUniquePartMethods(AngelScript::asIScriptEngine* engine);
bool RegisterSentenceMethods(AngelScript::asIScriptEngine* engine);
bool RegisterPhraseMethods(AngelScript::asIScriptEngine* engine);
bool RegisterUniquePhraseMethods(AngelScript::asIScriptEngine* engine);
bool RegisterPartMethods(AngelScript::asIScriptEngine* engine);
bool RegisterRenderPartMethods(AngelScript::asIScriptEngine* engine);

// Turns a model fault reported while a script runs into a script exception of
// that run (and logs it); outside a script run it is only logged.
void ScriptModelErrorHandler(const std::string& message);
