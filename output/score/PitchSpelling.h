#pragma once
// Key signatures and the spelling of pitches in them.
//
// A part's key is its tonic (the transpose, a pitch class) and its scale: a
// scale with a major third takes the major key of the tonic, one with a minor
// third the minor key (the raised sixth and seventh of the melodic and harmonic
// minor are written as accidentals, as players read them). Of the two names of
// a tonic the one with fewer accidentals is taken (D# major is written in
// E-flat major), so a signature never has more than six.
//
// A pitch is spelt as a member of the part's scale when it is one (each degree
// on its own letter: the raised seventh of harmonic minor is G# in A minor,
// never A-flat), else as a tone of the chord in force, else as the signature
// has it, else raised on the way up and lowered on the way down, and when the
// line gives no direction, as is nearer the key on the circle of fifths.
#include <array>
#include <cstddef>
#include <vector>

struct Scale;

// Letters are 0..6 for C D E F G A B.
struct Spelling {
    int m_Letter = 0;
    int m_Alter = 0;  // semitones: -2 .. 2
};

struct SpelledPitch {
    char m_Step = 'C';
    int m_Alter = 0;
    int m_Octave = 4;
};

struct ScoreKey {
    int m_Fifths = 0;              // sharps (> 0) or flats (< 0) of the signature
    const char* m_Mode = "major";  // "major" or "minor"

    bool operator==(const ScoreKey& other) const;
};

// A tone of a chord: its pitch class and how the chord spells it.
struct ChordTone {
    int m_Class = 0;
    Spelling m_Spelling;
};
using ChordTones = std::vector<ChordTone>;

char LetterName(int letter);
// The pitch class of a letter without accidental.
int NaturalClass(int letter);
// The MIDI key a spelling names in an octave, and the written octave of a MIDI key spelt so.
SpelledPitch SpellMidi(int midi, const Spelling& spelling);

class KeySpelling {
public:
    KeySpelling();  // C major
    // `previousFifths` decides between six sharps and six flats: the side of the key before.
    KeySpelling(int tonic, const Scale* scale, int previousFifths);

    const ScoreKey& Key() const { return m_Key; }
    int Tonic() const { return m_Tonic; }
    // The alteration the signature gives a letter.
    int SignatureAlter(int letter) const { return m_SignatureAlter[static_cast<size_t>(letter)]; }
    // Whether the pitch class belongs to the signature's seven.
    bool InSignature(int pitchClass) const { return m_Signature[static_cast<size_t>(Mod12(pitchClass))].m_Valid; }

    // `direction`: > 0 when the line goes up from the pitch, < 0 down, 0 unknown.
    Spelling SpellClass(int pitchClass, const ChordTones* chord, int direction) const;
    SpelledPitch Spell(int midi, const ChordTones* chord, int direction) const
    {
        return SpellMidi(midi, SpellClass(midi, chord, direction));
    }
    // A degree of the part's scale (0 = tonic, any integer; octaves fold) raised or
    // lowered by `alter`, on the degree's own letter: chord roots and tones.
    Spelling Degree(int degree, int alter) const;
    // The pitch class of that degree.
    int DegreeClass(int degree, int alter) const;

    static int Mod12(int value) { return ((value % 12) + 12) % 12; }

private:
    // The tables of a signature of `fifths`.
    void Build(int fifths);
    int DoubleAccidentals() const;  // of the scale's members

    struct Entry {
        bool m_Valid = false;
        Spelling m_Spelling;
    };

    ScoreKey m_Key;
    int m_Tonic = 0;
    int m_TonicLetter = 0;
    const Scale* m_Scale = nullptr;
    std::array<int, 7> m_SignatureAlter{};
    std::array<Entry, 12> m_Signature{};  // by pitch class: the signature's spelling
    std::array<Entry, 12> m_Members{};    // by pitch class: the scale's own spelling
};
