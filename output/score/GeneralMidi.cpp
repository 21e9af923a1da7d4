/*
 * Answers questions about General MIDI numbers from two name tables and a few fixed rules.
 * Programs are counted from 1 here, while drum keys are plain MIDI key numbers. The score writer
 * takes instrument names and drum staff places from here, and the keyboard and clef rules tell
 * which staves and clefs a program calls for. Nothing is stored between calls, so the functions
 * can be called in any order.
 */
#include "output/score/GeneralMidi.h"

namespace {

// The place in the table is the program number less one, so the order must stay as it is: the
// entry at index 40, Violin, is program 41. The clef and keyboard rules below rest on the same
// numbering.
const char* const kProgramNames[128] = {
    "Acoustic Grand Piano",
    "Bright Acoustic Piano",
    "Electric Grand Piano",
    "Honky-tonk Piano",
    "Electric Piano 1",
    "Electric Piano 2",
    "Harpsichord",
    "Clavinet",
    "Celesta",
    "Glockenspiel",
    "Music Box",
    "Vibraphone",
    "Marimba",
    "Xylophone",
    "Tubular Bells",
    "Dulcimer",
    "Drawbar Organ",
    "Percussive Organ",
    "Rock Organ",
    "Church Organ",
    "Reed Organ",
    "Accordion",
    "Harmonica",
    "Tango Accordion",
    "Acoustic Guitar (nylon)",
    "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)",
    "Electric Guitar (clean)",
    "Electric Guitar (muted)",
    "Overdriven Guitar",
    "Distortion Guitar",
    "Guitar Harmonics",
    "Acoustic Bass",
    "Electric Bass (finger)",
    "Electric Bass (pick)",
    "Fretless Bass",
    "Slap Bass 1",
    "Slap Bass 2",
    "Synth Bass 1",
    "Synth Bass 2",
    "Violin",
    "Viola",
    "Cello",
    "Contrabass",
    "Tremolo Strings",
    "Pizzicato Strings",
    "Orchestral Harp",
    "Timpani",
    "String Ensemble 1",
    "String Ensemble 2",
    "Synth Strings 1",
    "Synth Strings 2",
    "Choir Aahs",
    "Voice Oohs",
    "Synth Voice",
    "Orchestra Hit",
    "Trumpet",
    "Trombone",
    "Tuba",
    "Muted Trumpet",
    "French Horn",
    "Brass Section",
    "Synth Brass 1",
    "Synth Brass 2",
    "Soprano Sax",
    "Alto Sax",
    "Tenor Sax",
    "Baritone Sax",
    "Oboe",
    "English Horn",
    "Bassoon",
    "Clarinet",
    "Piccolo",
    "Flute",
    "Recorder",
    "Pan Flute",
    "Blown Bottle",
    "Shakuhachi",
    "Whistle",
    "Ocarina",
    "Lead 1 (square)",
    "Lead 2 (sawtooth)",
    "Lead 3 (calliope)",
    "Lead 4 (chiff)",
    "Lead 5 (charang)",
    "Lead 6 (voice)",
    "Lead 7 (fifths)",
    "Lead 8 (bass + lead)",
    "Pad 1 (new age)",
    "Pad 2 (warm)",
    "Pad 3 (polysynth)",
    "Pad 4 (choir)",
    "Pad 5 (bowed)",
    "Pad 6 (metallic)",
    "Pad 7 (halo)",
    "Pad 8 (sweep)",
    "FX 1 (rain)",
    "FX 2 (soundtrack)",
    "FX 3 (crystal)",
    "FX 4 (atmosphere)",
    "FX 5 (brightness)",
    "FX 6 (goblins)",
    "FX 7 (echoes)",
    "FX 8 (sci-fi)",
    "Sitar",
    "Banjo",
    "Shamisen",
    "Koto",
    "Kalimba",
    "Bagpipe",
    "Fiddle",
    "Shanai",
    "Tinkle Bell",
    "Agogo",
    "Steel Drums",
    "Woodblock",
    "Taiko Drum",
    "Melodic Tom",
    "Synth Drum",
    "Reverse Cymbal",
    "Guitar Fret Noise",
    "Breath Noise",
    "Seashore",
    "Bird Tweet",
    "Telephone Ring",
    "Helicopter",
    "Applause",
    "Gunshot",
};

// Keys 35 to 81 of the General MIDI percussion map.
const char* const kDrumNames[47] = {
    "Acoustic Bass Drum", "Bass Drum 1",   "Side Stick",     "Acoustic Snare", "Hand Clap",      "Electric Snare",
    "Low Floor Tom",      "Closed Hi-Hat", "High Floor Tom", "Pedal Hi-Hat",   "Low Tom",        "Open Hi-Hat",
    "Low-Mid Tom",        "Hi-Mid Tom",    "Crash Cymbal 1", "High Tom",       "Ride Cymbal 1",  "Chinese Cymbal",
    "Ride Bell",          "Tambourine",    "Splash Cymbal",  "Cowbell",        "Crash Cymbal 2", "Vibraslap",
    "Ride Cymbal 2",      "Hi Bongo",      "Low Bongo",      "Mute Hi Conga",  "Open Hi Conga",  "Low Conga",
    "High Timbale",       "Low Timbale",   "High Agogo",     "Low Agogo",      "Cabasa",         "Maracas",
    "Short Whistle",      "Long Whistle",  "Short Guiro",    "Long Guiro",     "Claves",         "Hi Wood Block",
    "Low Wood Block",     "Mute Cuica",    "Open Cuica",     "Mute Triangle",  "Open Triangle",
};

}  // namespace

const char* GeneralMidiProgramName(int program)
{
    // Program 0 gives the empty name too, which lets a caller test the first character and fall
    // back to a name of its own.
    if (program < 1 || program > 128)
        return "";
    // Program 1 reads entry 0 and program 128 the last one, 127.
    return kProgramNames[program - 1];
}

std::string GeneralMidiDrumName(int key)
{
    // Key 35 reads entry 0 and key 81 entry 46, the last of the 47. The bounds and the table's
    // size must change together.
    if (key >= 35 && key <= 81)
        return kDrumNames[key - 35];
    // Key 82 becomes "Drum 82", so a key outside the map still has a name that tells it from the
    // others.
    return "Drum " + std::to_string(key);
}

DrumNotation DrumNotationFor(int key)
{
    // The usual drum-set staff: kick in the bottom space, snare in the third,
    // toms around it, cymbals with cross heads above the staff, the hi-hat pedal below.
    switch (key) {
    case 35:
    case 36: return {'F', 4, "normal", true};
    case 37: return {'C', 5, "x", false};
    case 38:
    case 40: return {'C', 5, "normal", false};
    case 39: return {'B', 4, "x", false};
    case 41: return {'E', 4, "normal", false};
    case 42: return {'G', 5, "x", false};
    case 43: return {'G', 4, "normal", false};
    // The pedalled hi-hat and the two bass drums are the entries marked as played by a foot.
    // Closed and open hi-hat, 42 and 46, share the place G5 and differ in the notehead alone.
    case 44: return {'D', 4, "x", true};
    case 45: return {'A', 4, "normal", false};
    case 46: return {'G', 5, "circle-x", false};
    case 47: return {'B', 4, "normal", false};
    case 48: return {'D', 5, "normal", false};
    case 49: return {'A', 5, "x", false};
    case 50: return {'E', 5, "normal", false};
    case 51:
    case 59: return {'F', 5, "x", false};
    case 52: return {'B', 5, "circle-x", false};
    case 53: return {'F', 5, "diamond", false};
    case 54: return {'E', 5, "x", false};
    case 55: return {'B', 5, "x", false};
    case 56: return {'E', 5, "triangle", false};
    case 57: return {'B', 5, "x", false};
    // Reached by key 58, by keys below 35 and by those from 60 up. All land on the middle line: 58
    // gets a cross head, 60 and above a plain one.
    default: return {'B', 4, key >= 60 ? "normal" : "x", false};
    }
}

bool IsKeyboardProgram(int program) { return (program >= 1 && program <= 8) || (program >= 17 && program <= 21); }

bool ClefForProgram(int program, ClefKind& clef)
{
    switch (program) {
    // Single programs are settled here, before the two ranges below. None of these numbers lies
    // within 25 to 40, so the order of the tests does not change the answer.
    case 42: clef = ClefKind::Alto; return true;
    case 43:  // cello
    case 44:  // contrabass
    case 48:  // timpani
    case 58:  // trombone
    case 59:  // tuba
    case 71:  // bassoon
        clef = ClefKind::Bass;
        return true;
    default: break;
    }
    if (program >= 25 && program <= 32) {  // the guitars
        clef = ClefKind::Treble8vb;
        return true;
    }
    if (program >= 33 && program <= 40) {  // the basses
        clef = ClefKind::Bass;
        return true;
    }
    // The caller's clef is left as it was, so it must be read only after an answer of true or hold
    // a default beforehand.
    return false;
}
