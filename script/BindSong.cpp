// Song's script methods, its three render methods among them.
#include "script/GenericTime.h"
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/Song.h"

#include <string>

using namespace AngelScript;

namespace {

void AddTempoMod(asIScriptGeneric* gen)
{
    GenericSelf<Song>(gen)->AddTempoMod(GenericTimeArg(gen, 0), gen->GetArgDouble(1));
}

void AddRenderEvent(asIScriptGeneric* gen)
{
    const auto* scriptName = static_cast<const std::string*>(gen->GetArgAddress(0));
    GenericSelf<Song>(gen)->AddRenderEvent(scriptName ? *scriptName : std::string(), GenericIntArg(gen, 1),
                                           GenericIntArg(gen, 2), GenericIntArg(gen, 3), GenericIntArg(gen, 4),
                                           GenericIntArg(gen, 5), GenericTimeArg(gen, 6), gen->GetArgDouble(7));
}

}  // namespace

bool RegisterSongMethods(asIScriptEngine* engine)
{
    MethodRegistrar song(engine, "Song");
    song.Method("void SetUniqueParts(int)", asMETHOD(Song, SetUniqueParts))
        .Method("int GetUniqueParts()", asMETHOD(Song, GetUniqueParts))
        .Method("UniquePart& GetUniquePart(int)", asMETHOD(Song, GetUniquePart))
        .Method("void SetParts(int)", asMETHOD(Song, SetParts))
        .Method("int GetParts()", asMETHOD(Song, GetParts))
        .Method("Part& GetPart(int)", asMETHOD(Song, GetPart))
        .Method("int GetPartStartBar(int)", asMETHOD(Song, GetPartStartBar))
        .Method("int GetPartEndBar(int)", asMETHOD(Song, GetPartEndBar))
        .Method("int GetBars()", asMETHOD(Song, GetBars))
        .Method("int GetTempo()", asMETHOD(Song, GetTempo))
        .Method("void AddTrack(string &in,int,int,int)", asMETHOD(Song, AddTrack))
        .Generic("void AddRenderEvent(string &in,int,int,int,int,int,Time,double)", asFUNCTION(AddRenderEvent))
        .Method("void SetParam(string &in, string &in)", asMETHOD(Song, SetParam))
        .Generic("void AddTempoMod(Time, double)", asFUNCTION(AddTempoMod));
    return song.Ok();
}
