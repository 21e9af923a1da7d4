#pragma once
// The first values of a module's global variables, and putting them back
// before a run: what a render script whose runs stand alone gets at the start
// of every run. The engine's own way (ResetGlobalVars) runs every variable's
// initialiser again, about 75 microseconds for a render script's thirty
// variables, as long as a quarter of the run; copying numbers, enums, plain
// values and strings back takes well under one. A module with a variable of
// any other type (a handle, an object of a script class) is reset by the
// engine every time.
#include <angelscript.h>

// Records the module's variables as they are now as its first values (a module
// just loaded, or just reset by the engine). UI thread, or a thread that owns the module.
void RecordFirstValues(AngelScript::asIScriptModule* module);

// Puts the variables back to their first values; the first time, or for
// variables that cannot be copied, by the engine's reset on `context` (which
// the caller watches with its budgets). Negative when the engine's reset failed.
int RestoreFirstValues(AngelScript::asIScriptModule* module, AngelScript::asIScriptContext* context);

// Frees a module's record when the engine discards the module. Part of the registration.
void InstallFirstValuesCleanup(AngelScript::asIScriptEngine* engine);
