// UniquePart's script methods (structure, events, stage scripts and seeds, harmony).
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/UniquePart.h"

#include <string>

using namespace AngelScript;

bool RegisterUniquePartMethods(asIScriptEngine* engine)
{
    MethodRegistrar part(engine, "UniquePart");
    part.Method("void SetSentences(int)", asMETHOD(UniquePart, SetSentences))
        .Method("int GetSentences()", asMETHOD(UniquePart, GetSentences))
        .Method("Sentence& GetSentence(int)", asMETHOD(UniquePart, GetSentence))
        .Method("void SetUniquePhrases(int)", asMETHOD(UniquePart, SetUniquePhrases))
        .Method("int GetUniquePhrases()", asMETHOD(UniquePart, GetUniquePhrases))
        .Method("UniquePhrase& GetUniquePhrase(int)", asMETHOD(UniquePart, GetUniquePhrase))
        .Method("void SetMetrum(int)", asMETHOD(UniquePart, SetMetrum))
        .Method("int GetMetrum()", asMETHOD(UniquePart, GetMetrum))
        .Method("int GetBars()", asMETHOD(UniquePart, GetBars))
        .Method("bool EndsSong()", asMETHOD(UniquePart, EndsSong))
        .Method("int GetEvents()", asMETHOD(UniquePart, GetEvents))
        .Generic<&UniquePart::GetEventStart>("Time GetEventStart(int)")
        .Generic<&UniquePart::GetEventEnd>("Time GetEventEnd(int)")
        .Method("int GetEventPitch(int)", asMETHOD(UniquePart, GetEventPitch))
        .Method("int SetEventPitch(int,int)", asMETHOD(UniquePart, SetEventPitch))
        .Method("void SetScriptStructure(string &in)", asMETHOD(UniquePart, SetScriptStructure))
        .Method("void SetScriptRhythm(string &in)", asMETHOD(UniquePart, SetScriptRhythm))
        .Method("void SetScriptHarmony(string &in)", asMETHOD(UniquePart, SetScriptHarmony))
        .Method("void SetScriptMelody(string &in)", asMETHOD(UniquePart, SetScriptMelody))
        .Method("void SetScriptOrnamentation(string &in)", asMETHOD(UniquePart, SetScriptOrnamentation))
        .Method("string GetScriptStructure()", asMETHOD(UniquePart, GetScriptStructure))
        .Method("string GetScriptRhythm()", asMETHOD(UniquePart, GetScriptRhythm))
        .Method("string GetScriptHarmony()", asMETHOD(UniquePart, GetScriptHarmony))
        .Method("string GetScriptMelody()", asMETHOD(UniquePart, GetScriptMelody))
        .Method("string GetScriptOrnamentation()", asMETHOD(UniquePart, GetScriptOrnamentation))
        .Method("void SetScriptStructureSeed(int)", asMETHOD(UniquePart, SetScriptStructureSeed))
        .Method("void SetScriptHarmonySeed(int)", asMETHOD(UniquePart, SetScriptHarmonySeed))
        .Method("void SetScriptRhythmSeed(int)", asMETHOD(UniquePart, SetScriptRhythmSeed))
        .Method("void SetScriptMelodySeed(int)", asMETHOD(UniquePart, SetScriptMelodySeed))
        .Method("void SetScriptOrnamentationSeed(int)", asMETHOD(UniquePart, SetScriptOrnamentationSeed))
        .Method("int GetScriptStructureSeed()", asMETHOD(UniquePart, GetScriptStructureSeed))
        .Method("int GetScriptHarmonySeed()", asMETHOD(UniquePart, GetScriptHarmonySeed))
        .Method("int GetScriptRhythmSeed()", asMETHOD(UniquePart, GetScriptRhythmSeed))
        .Method("int GetScriptMelodySeed()", asMETHOD(UniquePart, GetScriptMelodySeed))
        .Method("int GetScriptOrnamentationSeed()", asMETHOD(UniquePart, GetScriptOrnamentationSeed))
        .Generic<&UniquePart::AddHarmonic>("void AddHarmonic(Time,int,string &in)")
        .Method("int GetEventBasis(int)", asMETHOD(UniquePart, GetEventBasis))
        .Method("int AlignPitchToHarm(int,int)", asMETHOD(UniquePart, AlignPitchToHarm));
    return part.Ok();
}
