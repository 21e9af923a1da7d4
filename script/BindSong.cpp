// Song's script methods, its three render methods among them.
#include "script/MethodRegistrar.h"
#include "script/ScriptInterface.h"

#include "model/Song.h"

#include <string>

using namespace AngelScript;

bool RegisterSongMethods(asIScriptEngine* engine)
{
    MethodRegistrar song(engine, "Song");
    // The two Structural setters are refused while the structure is fixed, before the C++ method
    // runs. AddRenderEvent has to be generic because it takes a Time: arguments count from 0, so
    // the string is read at 0, the five ints at 1 to 5, the Time at 6 and the double at 7.
    song.Structural<&Song::SetUniqueParts>("void SetUniqueParts(int)")
        .Generic<&Song::GetUniqueParts>("int GetUniqueParts()")
        .Method("UniquePart& GetUniquePart(int)", asMETHOD(Song, GetUniquePart))
        .Structural<&Song::SetParts>("void SetParts(int)")
        .Generic<&Song::GetParts>("int GetParts()")
        .Method("Part& GetPart(int)", asMETHOD(Song, GetPart))
        .Generic<&Song::GetPartStartBar>("int GetPartStartBar(int)")
        .Generic<&Song::GetPartEndBar>("int GetPartEndBar(int)")
        .Generic<&Song::GetBars>("int GetBars()")
        .Generic<&Song::GetTempo>("int GetTempo()")
        .Method("void AddTrack(string &in,int,int,int)", asMETHOD(Song, AddTrack))
        .Generic<&Song::AddRenderEvent>("void AddRenderEvent(string &in,int,int,int,int,int,Time,double)")
        .Method("void SetParam(string &in, string &in)", asMETHOD(Song, SetParam))
        .Generic<&Song::AddTempoMod>("void AddTempoMod(Time, double)");
    // A refused declaration leaves this false even when later ones succeed.
    return song.Ok();
}
