// Time and the eight global functions of the script interface.
#include "script/ScriptInterface.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Scale.h"
#include "model/AppContext.h"
#include "model/Song.h"
#include "model/Time.h"
#include "script/EngineMessage.h"
#include "script/GenericTime.h"
#include "script/ScriptRunner.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace AngelScript;

namespace {

int RndInt(int a, int b)
{
    // In 64 bits, so extreme arguments cannot overflow; the remainder truncates
    // (for b < a - 1 the divisor is negative and the result still lies above a).
    const int64_t modulus = static_cast<int64_t>(b) - static_cast<int64_t>(a) + 1;
    const int64_t r = RandomDraw();
    if (modulus == 0) {
        if (asIScriptContext* context = asGetActiveContext())
            context->SetException("RndInt: empty range");
        return a;
    }
    return static_cast<int>(static_cast<int64_t>(a) + r % modulus);
}

double RndFloat(double a, double b)
{
    const int r = RandomDraw();
    return a + (r * (1.0 / 32767)) * (b - a);
}

// The run's budget counts the line (Log::WriteLine) and drops the list's copy with it.
void ScriptLog(const std::string& text)
{
    Log::Write("MESSAGE FROM SCRIPT: %s", text.c_str());
    AppendToMessageList(MessageKind::ScriptLog, text, " msg: ");
}

void ResetSeed() { ReseedFromCurrentSeed(); }

std::string GetRandomScale() { return RandomScaleName(); }

double ScriptSin(double x) { return std::sin(x); }

int GetSongTempo()
{
    const Song* song = CurrentSong();
    return song ? song->GetTempo() : 120;
}

}  // namespace

bool RegisterScriptTime(asIScriptEngine* engine)
{
    // A plain value type: scripts get values from CreateTime and model methods and read
    // and write both fields; no behaviours are needed.
    bool ok = engine->RegisterObjectType("Time", sizeof(Time), asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_CDA) >= 0;
    ok = engine->RegisterObjectProperty("Time", "int m_Bar", offsetof(Time, m_Bar)) >= 0 && ok;
    ok = engine->RegisterObjectProperty("Time", "double m_Pos", offsetof(Time, m_Pos)) >= 0 && ok;
    return ok;
}

bool RegisterScriptGlobals(asIScriptEngine* engine)
{
    bool ok = true;
    // Called for nearly every note: the generic convention is the cheaper call.
    ok =
        engine->RegisterGlobalFunction("int RndInt(int, int)", asFUNCTION(GenericCall<&RndInt>), asCALL_GENERIC) >= 0 &&
        ok;
    ok = engine->RegisterGlobalFunction("double RndFloat(double, double)", asFUNCTION(GenericCall<&RndFloat>),
                                        asCALL_GENERIC) >= 0 &&
         ok;
    ok = engine->RegisterGlobalFunction("void Log(string &in)", asFUNCTION(ScriptLog), asCALL_CDECL) >= 0 && ok;
    // Time by value needs the generic convention on this platform.
    ok = engine->RegisterGlobalFunction("Time CreateTime(int, double)", asFUNCTION(GenericCall<&CreateTime>),
                                        asCALL_GENERIC) >= 0 &&
         ok;
    ok = engine->RegisterGlobalFunction("void ResetSeed()", asFUNCTION(ResetSeed), asCALL_CDECL) >= 0 && ok;
    ok = engine->RegisterGlobalFunction("string GetRandomScale()", asFUNCTION(GetRandomScale), asCALL_CDECL) >= 0 && ok;
    ok = engine->RegisterGlobalFunction("double sin(double)", asFUNCTION(ScriptSin), asCALL_CDECL) >= 0 && ok;
    ok = engine->RegisterGlobalFunction("int GetSongTempo()", asFUNCTION(GetSongTempo), asCALL_CDECL) >= 0 && ok;
    return ok;
}
