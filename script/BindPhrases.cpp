// The script methods of Sentence, Phrase and UniquePhrase.
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/Phrase.h"
#include "model/Sentence.h"
#include "model/UniquePhrase.h"

using namespace AngelScript;

bool RegisterSentenceMethods(asIScriptEngine* engine)
{
    MethodRegistrar sentence(engine, "Sentence");
    sentence.Method("void SetPhrases(int)", asMETHOD(Sentence, SetPhrases))
        .Method("int GetPhrases()", asMETHOD(Sentence, GetPhrases))
        .Method("Phrase& GetPhrase(int)", asMETHOD(Sentence, GetPhrase))
        .Method("int GetBars()", asMETHOD(Sentence, GetBars));
    return sentence.Ok();
}

bool RegisterPhraseMethods(asIScriptEngine* engine)
{
    MethodRegistrar phrase(engine, "Phrase");
    phrase.Method("int GetBars()", asMETHOD(Phrase, GetBars))
        .Method("UniquePhrase& GetUniquePhrase()", asMETHOD(Phrase, GetUniquePhrase))
        .Method("int GetUniquePhraseID()", asMETHOD(Phrase, GetUniquePhraseID))
        .Method("void SetUniquePhrase(int)", asMETHOD(Phrase, SetUniquePhrase));
    return phrase.Ok();
}

bool RegisterUniquePhraseMethods(asIScriptEngine* engine)
{
    MethodRegistrar phrase(engine, "UniquePhrase");
    phrase.Method("void SetBars(int)", asMETHOD(UniquePhrase, SetBars))
        .Method("int GetBars()", asMETHOD(UniquePhrase, GetBars))
        .Method("int GetMetrum()", asMETHOD(UniquePhrase, GetMetrum))
        .Generic<&UniquePhrase::AddEvent>("void AddEvent(Time,Time)")
        .Method("int GetEvents()", asMETHOD(UniquePhrase, GetEvents))
        .Method("bool StartsPart()", asMETHOD(UniquePhrase, StartsPart))
        .Method("bool EndsPart()", asMETHOD(UniquePhrase, EndsPart))
        .Method("bool StartsSentence()", asMETHOD(UniquePhrase, StartsSentence))
        .Method("bool EndsSentence()", asMETHOD(UniquePhrase, EndsSentence))
        .Method("int GetID()", asMETHOD(UniquePhrase, GetID));
    return phrase.Ok();
}
