#pragma once
// The playable range of the General MIDI instruments the shipped
// arrangements use, in one table that every render script reads (through
// the script functions registered here), so a user's own arrangement gets
// the same limits: the lowest and highest note the instrument can sound and
// the narrower range a part should keep to. Notes are MIDI note numbers of
// the sounding pitch.
#include <angelscript.h>

struct ProgramRange {
    int program = 0;  // General MIDI program counted from 1, as tracks store it
    const char* name = "";
    int lowest = 0;  // playable
    int highest = 0;
    int comfortLow = 0;  // where a part should stay
    int comfortHigh = 0;
};

// The table's entry for a program, or null when the program is not in it.
const ProgramRange* FindProgramRange(int program);

// The entry for a program, or, for one not in the table, the whole keyboard
// of a piano (21..108) with 36..96 as its comfortable range.
ProgramRange ProgramRangeOrDefault(int program);

// The table itself, for listing and checks.
const ProgramRange* ProgramRanges(int& count);

// Registers "bool GetProgramRange(int, int &out, int &out, int &out, int &out)"
// and RenderPart's "int GetProgram()". Called after the model types' methods.
bool RegisterRangeFunctions(AngelScript::asIScriptEngine* engine);
