// RenderPart's script methods: what a render script reads and writes.
#include "script/GenericTime.h"
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/RenderPart.h"

using namespace AngelScript;

namespace {

void GetEventStart(asIScriptGeneric* gen)
{
    GenericReturnTime(gen, GenericSelf<RenderPart>(gen)->GetEventStart(GenericIntArg(gen, 0)));
}

void GetEventEnd(asIScriptGeneric* gen)
{
    GenericReturnTime(gen, GenericSelf<RenderPart>(gen)->GetEventEnd(GenericIntArg(gen, 0)));
}

void GetHarmonic(asIScriptGeneric* gen)
{
    gen->SetReturnDWord(static_cast<asDWORD>(GenericSelf<RenderPart>(gen)->GetHarmonic(GenericTimeArg(gen, 0))));
}

void GetHarmonicEventStart(asIScriptGeneric* gen)
{
    GenericReturnTime(gen, GenericSelf<RenderPart>(gen)->GetHarmonicEventStart(GenericIntArg(gen, 0)));
}

void GetHarmonicEventEnd(asIScriptGeneric* gen)
{
    GenericReturnTime(gen, GenericSelf<RenderPart>(gen)->GetHarmonicEventEnd(GenericIntArg(gen, 0)));
}

void AddNote(asIScriptGeneric* gen)
{
    GenericSelf<RenderPart>(gen)->AddNote(GenericTimeArg(gen, 0), GenericTimeArg(gen, 1), GenericIntArg(gen, 2),
                                          GenericIntArg(gen, 3));
}

void AddPercNote(asIScriptGeneric* gen)
{
    GenericSelf<RenderPart>(gen)->AddPercNote(GenericTimeArg(gen, 0), GenericTimeArg(gen, 1),
                                              GenericIntArg(gen, 2), GenericIntArg(gen, 3));
}

}  // namespace

bool RegisterRenderPartMethods(asIScriptEngine* engine)
{
    MethodRegistrar part(engine, "RenderPart");
    part.Method("int GetEvents()", asMETHOD(RenderPart, GetEvents))
        .Generic("Time GetEventStart(int)", asFUNCTION(GetEventStart))
        .Generic("Time GetEventEnd(int)", asFUNCTION(GetEventEnd))
        .Method("int GetEventPitch(int)", asMETHOD(RenderPart, GetEventPitch))
        .Generic("int GetHarmonic(Time t)", asFUNCTION(GetHarmonic))
        .Method("int GetHarmonicEvents()", asMETHOD(RenderPart, GetHarmonicEvents))
        .Method("int GetHarmonicComponents(int)", asMETHOD(RenderPart, GetHarmonicComponents))
        .Method("int GetHarmonicEventPitch(int,int)", asMETHOD(RenderPart, GetHarmonicEventPitch))
        .Generic("Time GetHarmonicEventStart(int)", asFUNCTION(GetHarmonicEventStart))
        .Generic("Time GetHarmonicEventEnd(int)", asFUNCTION(GetHarmonicEventEnd))
        .Method("int AlignPitch(int,int)", asMETHOD(RenderPart, AlignPitch))
        .Method("int ComputePitch(int)", asMETHOD(RenderPart, ComputePitch))
        .Generic("void AddNote(Time,Time,int,int)", asFUNCTION(AddNote))
        .Generic("void AddPercNote(Time,Time,int,int)", asFUNCTION(AddPercNote))
        .Method("int GetTempo()", asMETHOD(RenderPart, GetTempo))
        .Method("int GetArrHint()", asMETHOD(RenderPart, GetArrHint))
        .Method("int GetStartBar()", asMETHOD(RenderPart, GetStartBar))
        .Method("int GetEndBar()", asMETHOD(RenderPart, GetEndBar))
        .Method("UniquePart& GetUniquePart()", asMETHOD(RenderPart, GetUniquePart))
        .Method("string GetParam(string &in)", asMETHOD(RenderPart, GetParam));
    return part.Ok();
}
