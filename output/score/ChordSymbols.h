#pragma once
// The song's harmony as chord symbols: for every part, each harmonic event of
// its unique part at its place in the part, spelt in the part's key: the root
// from the chord's basis degree, the kind from the intervals of its tones
// (triads, sixths, sevenths, ninths, suspensions; what the kinds do not name
// is added as degrees), and, when the chord's first tone is not its root (an
// inversion), that tone as the bass.
#include "output/score/PitchSpelling.h"
#include "output/score/ScoreTime.h"

#include <string>
#include <vector>

class HarmonicEvent;

struct ChordDegree {
    int m_Value = 9;             // 9, 11, 13, 5 ...
    int m_Alter = 0;             // semitones against the degree's plain interval
    const char* m_Type = "add";  // "add", "alter" or "subtract"
};

struct ChordSymbol {
    ScoreTime m_Time = 0;
    int m_Part = 0;  // the song part it belongs to
    Spelling m_Root;
    int m_RootClass = 0;
    const char* m_Kind = "major";  // a MusicXML kind value
    const char* m_Text = "";       // how the kind is shown ("m7", "maj7" ...)
    std::vector<ChordDegree> m_Degrees;
    bool m_HasBass = false;
    Spelling m_Bass;
    ChordTones m_Tones;  // every tone of the chord, as it spells them
};

// One harmonic event in a key.
ChordSymbol MakeChordSymbol(const HarmonicEvent& event, const KeySpelling& key);
