#pragma once
// Runs one stage script's entry function over the model objects it works
// on, with the application's engine. The caller seeds the generator first.
#include "script/ScriptRunner.h"

#include <initializer_list>

struct ScriptEntry;

// Runs the entry function of `category` in `script` with the objects as
// arguments 0, 1, ... A stage without a script (its category is empty) or
// without an engine is skipped with a log line and answers Failed.
ScriptRunResult RunStageScript(const ScriptEntry* script, int category, std::initializer_list<void*> objectArgs);
