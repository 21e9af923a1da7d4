// Part's script methods.
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/Part.h"

using namespace AngelScript;

// Needs the Part and Time types registered first; AddEvent(Time,Time,int) cannot be parsed without
// the latter.
bool RegisterPartMethods(asIScriptEngine* engine)
{
    MethodRegistrar part(engine, "Part");
    // asMETHOD erases the C++ signature, so for SetScale and GetScale the compiler cannot check
    // the declaration: changing either method's signature means changing its string here by hand.
    part.Shaping<&Part::SetUniquePart>("void SetUniquePart(int)")
        .Generic<&Part::SetTempoMod>("void SetTempoMod(double)")
        .Generic<&Part::SetTranspose>("void SetTranspose(int)")
        .Method("void SetScale(string &in)", asMETHOD(Part, SetScale))
        .Generic<&Part::SetArrHint>("void SetArrHint(int)")
        .Generic<&Part::GetUniquePart>("int GetUniquePart()")
        .Generic<&Part::GetTempoMod>("double GetTempoMod()")
        .Generic<&Part::GetTranspose>("int GetTranspose()")
        .Generic<&Part::GetArrHint>("int GetArrHint()")
        .Method("string GetScale()", asMETHOD(Part, GetScale))
        .Generic<&Part::AddEvent>("void AddEvent(Time,Time,int)")
        .Generic<&Part::ComputePitch>("int ComputePitch(int)");
    return part.Ok();
}
