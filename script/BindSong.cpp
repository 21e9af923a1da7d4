// Song's script methods, its three render methods among them.
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/Song.h"

#include <string>

using namespace AngelScript;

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
        .Generic<&Song::AddRenderEvent>("void AddRenderEvent(string &in,int,int,int,int,int,Time,double)")
        .Method("void SetParam(string &in, string &in)", asMETHOD(Song, SetParam))
        .Generic<&Song::AddTempoMod>("void AddTempoMod(Time, double)");
    return song.Ok();
}
