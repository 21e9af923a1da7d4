// The instrument range table and the two script functions that read it.
#include "script/BindRange.h"

#include "model/RenderPart.h"
#include "model/Track.h"

using namespace AngelScript;

namespace {

// Sounding ranges. Bowed strings: the open lowest string up to where the
// top string still sounds well; winds and brass: the standard orchestral
// compass; keyboards: their keys; the synth sounds: what stays clear of
// rumble and whistle. The comfortable range leaves out the extremes a
// player reaches only in solos.
constexpr ProgramRange kRanges[] = {
    {1, "Acoustic Grand Piano", 21, 108, 36, 96},
    {5, "Electric Piano 1", 28, 100, 40, 88},
    {12, "Vibraphone", 53, 89, 55, 86},
    {17, "Drawbar Organ", 36, 96, 41, 84},
    {28, "Electric Guitar (clean)", 40, 86, 45, 79},
    {33, "Acoustic Bass", 28, 60, 28, 55},
    {34, "Electric Bass (finger)", 28, 63, 28, 55},
    {35, "Electric Bass (pick)", 28, 63, 28, 55},
    {41, "Violin", 55, 100, 55, 88},
    {42, "Viola", 48, 88, 48, 81},
    {43, "Cello", 36, 81, 36, 69},
    {49, "String Ensemble 1", 28, 96, 40, 84},
    {54, "Voice Oohs", 41, 81, 48, 79},
    {57, "Trumpet", 54, 84, 58, 79},
    {61, "French Horn", 35, 77, 41, 72},
    {66, "Alto Sax", 49, 80, 51, 77},
    {74, "Flute", 60, 96, 62, 91},
    {81, "Lead 1 (square)", 36, 96, 48, 84},
    {90, "Pad 2 (warm)", 36, 96, 43, 84},
};

bool GetProgramRange(int program, int& lowest, int& highest, int& comfortLow, int& comfortHigh)
{
    const ProgramRange range = ProgramRangeOrDefault(program);
    lowest = range.lowest;
    highest = range.highest;
    comfortLow = range.comfortLow;
    comfortHigh = range.comfortHigh;
    return FindProgramRange(program) != nullptr;
}

int RenderPartProgram(RenderPart* part)
{
    const Track* track = part ? part->GetTrack() : nullptr;
    return track ? track->m_Program : 0;
}

}  // namespace

const ProgramRange* FindProgramRange(int program)
{
    for (const ProgramRange& range : kRanges)
        if (range.program == program)
            return &range;
    return nullptr;
}

ProgramRange ProgramRangeOrDefault(int program)
{
    if (const ProgramRange* range = FindProgramRange(program))
        return *range;
    return ProgramRange{program, "", 21, 108, 36, 96};
}

const ProgramRange* ProgramRanges(int& count)
{
    count = static_cast<int>(sizeof(kRanges) / sizeof(kRanges[0]));
    return kRanges;
}

bool RegisterRangeFunctions(asIScriptEngine* engine)
{
    bool ok = engine->RegisterGlobalFunction("bool GetProgramRange(int, int &out, int &out, int &out, int &out)",
                                             asFUNCTION(GetProgramRange), asCALL_CDECL) >= 0;
    ok = engine->RegisterObjectMethod("RenderPart", "int GetProgram()", asFUNCTION(RenderPartProgram),
                                      asCALL_CDECL_OBJFIRST) >= 0 &&
         ok;
    return ok;
}
