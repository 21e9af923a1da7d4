// The script methods of Sentence, Phrase and UniquePhrase.
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/Phrase.h"
#include "model/Sentence.h"
#include "model/UniquePhrase.h"

using namespace AngelScript;

// Sentence and Phrase must both be registered types already, because GetPhrase returns a Phrase&.
bool RegisterSentenceMethods(asIScriptEngine* engine)
{
    MethodRegistrar sentence(engine, "Sentence");
    // GetPhrase hands out a plain reference, not a handle, so the engine does not take over a
    // reference count with the returned object.
    sentence.Structural<&Sentence::SetPhrases>("void SetPhrases(int)")
        .Generic<&Sentence::GetPhrases>("int GetPhrases()")
        .Method("Phrase& GetPhrase(int)", asMETHOD(Sentence, GetPhrase))
        .Generic<&Sentence::GetBars>("int GetBars()");
    return sentence.Ok();
}

// The middle step of a script's walk: Sentence's GetPhrase gives a Phrase, and GetUniquePhrase
// leads from it to the UniquePhrase that takes the events. That type must therefore be registered
// too.
bool RegisterPhraseMethods(asIScriptEngine* engine)
{
    MethodRegistrar phrase(engine, "Phrase");
    phrase.Generic<&Phrase::GetBars>("int GetBars()")
        .Method("UniquePhrase& GetUniquePhrase()", asMETHOD(Phrase, GetUniquePhrase))
        .Generic<&Phrase::GetUniquePhraseID>("int GetUniquePhraseID()")
        .Structural<&Phrase::SetUniquePhrase>("void SetUniquePhrase(int)");
    return phrase.Ok();
}

// AddEvent takes two Time values, so RegisterScriptTime must have run first. Unlike Part's
// AddEvent, it has no int argument.
bool RegisterUniquePhraseMethods(asIScriptEngine* engine)
{
    MethodRegistrar phrase(engine, "UniquePhrase");
    phrase.Structural<&UniquePhrase::SetBars>("void SetBars(int)")
        .Generic<&UniquePhrase::GetBars>("int GetBars()")
        .Generic<&UniquePhrase::GetMetrum>("int GetMetrum()")
        .Generic<&UniquePhrase::AddEvent>("void AddEvent(Time,Time)")
        .Generic<&UniquePhrase::GetEvents>("int GetEvents()")
        .Generic<&UniquePhrase::StartsPart>("bool StartsPart()")
        .Generic<&UniquePhrase::EndsPart>("bool EndsPart()")
        .Generic<&UniquePhrase::StartsSentence>("bool StartsSentence()")
        .Generic<&UniquePhrase::EndsSentence>("bool EndsSentence()")
        .Generic<&UniquePhrase::GetID>("int GetID()");
    return phrase.Ok();
}
