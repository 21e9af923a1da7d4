// UniquePart's script methods (structure, events, stage scripts and seeds, harmony).
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/UniquePart.h"

#include <string>

using namespace AngelScript;

// Sentence and UniquePhrase are returned by reference here, so both must be registered types by
// now, as must Time and string; a name the engine does not know makes that registration fail and
// the result false.
bool RegisterUniquePartMethods(asIScriptEngine* engine)
{
    // The registrar keeps just two pointers and a flag; the methods themselves go straight into
    // the engine, so it need not outlive this function.
    MethodRegistrar part(engine, "UniquePart");
    // SetSentences, SetUniquePhrases and SetMetrum can be turned away twice: by StructuralCall
    // while the structure is fixed, then by GenericCall when the C++ method is not const and
    // MayChange denies this object. The other generic methods meet only the second check, and
    // const ones skip that too. The script setters are generic while the matching getters are
    // native, because GenericValue reads a string argument but has no way to return one. A refused
    // call returns before the C++ method runs.
    part.Structural<&UniquePart::SetSentences>("void SetSentences(int)")
        .Generic<&UniquePart::GetSentences>("int GetSentences()")
        .Method("Sentence& GetSentence(int)", asMETHOD(UniquePart, GetSentence))
        .Structural<&UniquePart::SetUniquePhrases>("void SetUniquePhrases(int)")
        .Generic<&UniquePart::GetUniquePhrases>("int GetUniquePhrases()")
        .Method("UniquePhrase& GetUniquePhrase(int)", asMETHOD(UniquePart, GetUniquePhrase))
        .Structural<&UniquePart::SetMetrum>("void SetMetrum(int)")
        .Generic<&UniquePart::GetMetrum>("int GetMetrum()")
        .Generic<&UniquePart::GetBars>("int GetBars()")
        .Generic<&UniquePart::EndsSong>("bool EndsSong()")
        .Generic<&UniquePart::GetEvents>("int GetEvents()")
        .Generic<&UniquePart::GetEventStart>("Time GetEventStart(int)")
        .Generic<&UniquePart::GetEventEnd>("Time GetEventEnd(int)")
        .Generic<&UniquePart::GetEventPitch>("int GetEventPitch(int)")
        .Generic<&UniquePart::SetEventPitch>("int SetEventPitch(int,int)")
        .Generic<&UniquePart::SetScriptStructure>("void SetScriptStructure(string &in)")
        .Generic<&UniquePart::SetScriptRhythm>("void SetScriptRhythm(string &in)")
        .Generic<&UniquePart::SetScriptHarmony>("void SetScriptHarmony(string &in)")
        .Generic<&UniquePart::SetScriptMelody>("void SetScriptMelody(string &in)")
        .Generic<&UniquePart::SetScriptOrnamentation>("void SetScriptOrnamentation(string &in)")
        .Method("string GetScriptStructure()", asMETHOD(UniquePart, GetScriptStructure))
        .Method("string GetScriptRhythm()", asMETHOD(UniquePart, GetScriptRhythm))
        .Method("string GetScriptHarmony()", asMETHOD(UniquePart, GetScriptHarmony))
        .Method("string GetScriptMelody()", asMETHOD(UniquePart, GetScriptMelody))
        .Method("string GetScriptOrnamentation()", asMETHOD(UniquePart, GetScriptOrnamentation))
        .Generic<&UniquePart::SetScriptStructureSeed>("void SetScriptStructureSeed(int)")
        .Generic<&UniquePart::SetScriptHarmonySeed>("void SetScriptHarmonySeed(int)")
        .Generic<&UniquePart::SetScriptRhythmSeed>("void SetScriptRhythmSeed(int)")
        .Generic<&UniquePart::SetScriptMelodySeed>("void SetScriptMelodySeed(int)")
        .Generic<&UniquePart::SetScriptOrnamentationSeed>("void SetScriptOrnamentationSeed(int)")
        .Generic<&UniquePart::GetScriptStructureSeed>("int GetScriptStructureSeed()")
        .Generic<&UniquePart::GetScriptHarmonySeed>("int GetScriptHarmonySeed()")
        .Generic<&UniquePart::GetScriptRhythmSeed>("int GetScriptRhythmSeed()")
        .Generic<&UniquePart::GetScriptMelodySeed>("int GetScriptMelodySeed()")
        .Generic<&UniquePart::GetScriptOrnamentationSeed>("int GetScriptOrnamentationSeed()")
        .Generic<&UniquePart::AddHarmonic>("void AddHarmonic(Time,int,string &in)")
        .Generic<&UniquePart::GetEventBasis>("int GetEventBasis(int)")
        .Generic<&UniquePart::AlignPitchToHarm>("int AlignPitchToHarm(int,int)");
    // The flag starts true and one refusal clears it for good, so this answers for the whole
    // chain.
    return part.Ok();
}
