// RenderPart's script methods: what a render script reads and writes.
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/RenderPart.h"

using namespace AngelScript;

// The engine must already know Time, UniquePart and string, or it refuses the declarations that
// name them.
bool RegisterRenderPartMethods(asIScriptEngine* engine)
{
    MethodRegistrar part(engine, "RenderPart");
    // Each entry pairs a declaration string with a C++ method by hand. The generic adapter takes
    // argument types from the C++ side while the engine lays them out by the string, so a change
    // to one needs the same change in the other. The last two stay native because GenericValue has
    // no Return for a string or for UniquePart.
    part.Generic<&RenderPart::GetEvents>("int GetEvents()")
        .Generic<&RenderPart::GetEventStart>("Time GetEventStart(int)")
        .Generic<&RenderPart::GetEventEnd>("Time GetEventEnd(int)")
        .Generic<&RenderPart::GetEventPitch>("int GetEventPitch(int)")
        .Generic<&RenderPart::GetHarmonic>("int GetHarmonic(Time t)")
        .Generic<&RenderPart::GetHarmonicEvents>("int GetHarmonicEvents()")
        .Generic<&RenderPart::GetHarmonicComponents>("int GetHarmonicComponents(int)")
        .Generic<&RenderPart::GetHarmonicEventPitch>("int GetHarmonicEventPitch(int,int)")
        .Generic<&RenderPart::GetHarmonicEventStart>("Time GetHarmonicEventStart(int)")
        .Generic<&RenderPart::GetHarmonicEventEnd>("Time GetHarmonicEventEnd(int)")
        .Generic<&RenderPart::AlignPitch>("int AlignPitch(int,int)")
        .Generic<&RenderPart::ComputePitch>("int ComputePitch(int)")
        .Generic<&RenderPart::AddNote>("void AddNote(Time,Time,int,int)")
        .Generic<&RenderPart::AddPercNote>("void AddPercNote(Time,Time,int,int)")
        .Generic<&RenderPart::GetTempo>("int GetTempo()")
        .Generic<&RenderPart::GetArrHint>("int GetArrHint()")
        .Generic<&RenderPart::GetStartBar>("int GetStartBar()")
        .Generic<&RenderPart::GetEndBar>("int GetEndBar()")
        .Method("UniquePart& GetUniquePart()", asMETHOD(RenderPart, GetUniquePart))
        .Method("string GetParam(string &in)", asMETHOD(RenderPart, GetParam));
    // False if one declaration was refused, though the rest were still tried.
    return part.Ok();
}
