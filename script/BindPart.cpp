// Part's script methods.
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/Part.h"

using namespace AngelScript;

bool RegisterPartMethods(asIScriptEngine* engine)
{
    MethodRegistrar part(engine, "Part");
    part.Method("void SetUniquePart(int)", asMETHOD(Part, SetUniquePart))
        .Method("void SetTempoMod(double)", asMETHOD(Part, SetTempoMod))
        .Method("void SetTranspose(int)", asMETHOD(Part, SetTranspose))
        .Method("void SetScale(string &in)", asMETHOD(Part, SetScale))
        .Method("void SetArrHint(int)", asMETHOD(Part, SetArrHint))
        .Method("int GetUniquePart()", asMETHOD(Part, GetUniquePart))
        .Method("double GetTempoMod()", asMETHOD(Part, GetTempoMod))
        .Method("int GetTranspose()", asMETHOD(Part, GetTranspose))
        .Method("int GetArrHint()", asMETHOD(Part, GetArrHint))
        .Method("string GetScale()", asMETHOD(Part, GetScale))
        .Generic<&Part::AddEvent>("void AddEvent(Time,Time,int)")
        .Method("int ComputePitch(int)", asMETHOD(Part, ComputePitch));
    return part.Ok();
}
