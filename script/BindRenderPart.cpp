// RenderPart's script methods: what a render script reads and writes.
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/RenderPart.h"

using namespace AngelScript;

bool RegisterRenderPartMethods(asIScriptEngine* engine)
{
    MethodRegistrar part(engine, "RenderPart");
    part.Method("int GetEvents()", asMETHOD(RenderPart, GetEvents))
        .Generic<&RenderPart::GetEventStart>("Time GetEventStart(int)")
        .Generic<&RenderPart::GetEventEnd>("Time GetEventEnd(int)")
        .Method("int GetEventPitch(int)", asMETHOD(RenderPart, GetEventPitch))
        .Generic<&RenderPart::GetHarmonic>("int GetHarmonic(Time t)")
        .Method("int GetHarmonicEvents()", asMETHOD(RenderPart, GetHarmonicEvents))
        .Method("int GetHarmonicComponents(int)", asMETHOD(RenderPart, GetHarmonicComponents))
        .Method("int GetHarmonicEventPitch(int,int)", asMETHOD(RenderPart, GetHarmonicEventPitch))
        .Generic<&RenderPart::GetHarmonicEventStart>("Time GetHarmonicEventStart(int)")
        .Generic<&RenderPart::GetHarmonicEventEnd>("Time GetHarmonicEventEnd(int)")
        .Method("int AlignPitch(int,int)", asMETHOD(RenderPart, AlignPitch))
        .Method("int ComputePitch(int)", asMETHOD(RenderPart, ComputePitch))
        .Generic<&RenderPart::AddNote>("void AddNote(Time,Time,int,int)")
        .Generic<&RenderPart::AddPercNote>("void AddPercNote(Time,Time,int,int)")
        .Method("int GetTempo()", asMETHOD(RenderPart, GetTempo))
        .Method("int GetArrHint()", asMETHOD(RenderPart, GetArrHint))
        .Method("int GetStartBar()", asMETHOD(RenderPart, GetStartBar))
        .Method("int GetEndBar()", asMETHOD(RenderPart, GetEndBar))
        .Method("UniquePart& GetUniquePart()", asMETHOD(RenderPart, GetUniquePart))
        .Method("string GetParam(string &in)", asMETHOD(RenderPart, GetParam));
    return part.Ok();
}
