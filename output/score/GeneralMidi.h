#pragma once
// What the score needs to know of General MIDI: the names of the programs, how
// the drum keys are written on a percussion staff, and which programs are
// pianos (a grand staff) or sound low (bass clef) or in the alto range.
#include <string>

// The name of a program counted from 1 ("Acoustic Grand Piano" for 1); "" outside 1..128.
const char* GeneralMidiProgramName(int program);
// The name of a drum key of channel 10 ("Acoustic Snare" for 38); "Drum <key>" for keys without one.
std::string GeneralMidiDrumName(int key);

// Where a drum key stands on a five-line percussion staff, as a treble-clef
// step and octave, with its notehead ("normal", "x", "circle-x", "diamond") and
// whether it is played by a foot (written in the lower voice, stems down).
struct DrumNotation {
    char m_Step = 'B';
    int m_Octave = 4;
    const char* m_Notehead = "normal";
    bool m_Foot = false;
};
DrumNotation DrumNotationFor(int key);

// The keyboards: pianos, electric pianos, harpsichord and clavinet (programs 1
// to 8) and the organs (17 to 21), written on a grand staff.
bool IsKeyboardProgram(int program);

// Treble8vb: the treble clef with an 8 below, an octave lower than written (guitars).
enum class ClefKind { Treble, Treble8vb, Bass, Alto };
// The clef an instrument is written in when its program says (violas in the alto
// clef; cellos, basses, trombones, tubas, bassoons and timpani in the bass clef;
// guitars in the treble clef an octave down, their sounding pitch);
// none for the others, whose clef follows their range.
bool ClefForProgram(int program, ClefKind& clef);
