// The seven model types: reference types of size 0, so scripts only ever hold
// handles or references to objects the model owns.
#include "script/ScriptInterface.h"

#include "model/Part.h"
#include "model/Phrase.h"
#include "model/RenderPart.h"
#include "model/Sentence.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"

using namespace AngelScript;

namespace {

// T must have AddRef and Release matching void f(), which the engine calls as handles are copied
// and dropped. No factory is registered, so a script cannot create a T itself.
template <typename T>
bool RegisterRefType(asIScriptEngine* engine, const char* name)
{
    bool ok = engine->RegisterObjectType(name, 0, asOBJ_REF) >= 0;
    // The call stands left of && ok, so it still runs after an earlier failure, and ok stays
    // false.
    ok =
        engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", asMETHOD(T, AddRef), asCALL_THISCALL) >= 0 &&
        ok;
    ok = engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", asMETHOD(T, Release), asCALL_THISCALL) >=
             0 &&
         ok;
    return ok;
}

}  // namespace

// Must run before the method registrations, whose declarations name these types: "Phrase&
// GetPhrase(int)" parses only once Phrase is known.
bool RegisterScriptModelTypes(asIScriptEngine* engine)
{
    bool ok = RegisterRefType<Song>(engine, "Song");
    ok = RegisterRefType<UniquePart>(engine, "UniquePart") && ok;
    ok = RegisterRefType<Part>(engine, "Part") && ok;
    ok = RegisterRefType<Sentence>(engine, "Sentence") && ok;
    ok = RegisterRefType<Phrase>(engine, "Phrase") && ok;
    ok = RegisterRefType<UniquePhrase>(engine, "UniquePhrase") && ok;
    ok = RegisterRefType<RenderPart>(engine, "RenderPart") && ok;
    return ok;
}
