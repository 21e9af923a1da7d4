// Key signatures, the spelling of notes in them, and chord symbols from the harmony.
#include "base/Scale.h"
#include "model/HarmonicEvent.h"
#include "output/score/ChordSymbols.h"
#include "output/score/PitchSpelling.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ScoreSpelling : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltInScales(); }

    static KeySpelling Key(int tonic, const char* scale, int previousFifths = 0)
    {
        return KeySpelling(tonic, FindScale(scale), previousFifths);
    }
};

std::string Name(const SpelledPitch& p)
{
    std::string name(1, p.m_Step);
    for (int i = 0; i < p.m_Alter; ++i)
        name += '#';
    for (int i = 0; i > p.m_Alter; --i)
        name += 'b';
    return name + std::to_string(p.m_Octave);
}

std::string Name(const Spelling& s)
{
    SpelledPitch p;
    p.m_Step = LetterName(s.m_Letter);
    p.m_Alter = s.m_Alter;
    std::string name = Name(p);
    return name.substr(0, name.size() - 1);
}

}  // namespace

TEST_F(ScoreSpelling, KeysTakeTheNameWithFewerAccidentals)
{
    const struct {
        int tonic;
        const char* scale;
        int previous;
        int fifths;
        const char* mode;
    } cases[] = {
        {0, "major (natural)", 0, 0, "major"},
        {3, "major (natural)", 0, -3, "major"},   // D# major is written as E-flat major
        {1, "major (harmonic)", 0, -5, "major"},  // D-flat, not C#
        {6, "major (natural)", 0, 6, "major"},    // six either way: the side of the key before
        {6, "major (natural)", -2, -6, "major"},
        {9, "minor (natural)", 0, 0, "minor"},
        {8, "minor (natural)", 0, 5, "minor"},    // G# minor
        {3, "minor (natural)", 5, 6, "minor"},    // D# minor after sharps
        {3, "minor (harmonic)", 5, -6, "minor"},  // but not with the C double sharp of its harmonic scale
        {4, "minor (doric)", 0, 1, "minor"},      // E minor with its raised sixth and seventh
        {11, "major (soft)", 0, 5, "major"},
    };
    for (const auto& c : cases) {
        const KeySpelling key = Key(c.tonic, c.scale, c.previous);
        EXPECT_EQ(key.Key().m_Fifths, c.fifths) << c.tonic << " " << c.scale;
        EXPECT_STREQ(key.Key().m_Mode, c.mode) << c.tonic << " " << c.scale;
    }
}

TEST_F(ScoreSpelling, NotesOfTheScaleTakeTheirDegreesLetters)
{
    const struct {
        int tonic;
        const char* scale;
        int midi;
        int direction;
        const char* name;
    } cases[] = {
        {9, "minor (harmonic)", 68, 0, "G#4"},  // the raised seventh, never A-flat
        {3, "minor (harmonic)", 62, 0, "D4"},   // E-flat minor's leading tone
        {3, "minor (harmonic)", 59, 0, "Cb4"},  // C-flat sounds as B3 and sits in octave 4
        {1, "minor (harmonic)", 60, 0, "B#3"},  // C# minor's leading tone sounds as middle C
        {0, "major (soft)", 68, 0, "Ab4"},
        {0, "major (natural)", 61, 1, "C#4"},   // chromatic: raised on the way up
        {0, "major (natural)", 61, -1, "Db4"},  // lowered on the way down
        {0, "major (natural)", 66, 0, "F#4"},   // and without a direction, the nearer to the key
        {0, "major (natural)", 70, 0, "Bb4"},
        {2, "major (natural)", 65, 0, "F4"},  // in D major, F natural rather than E#
    };
    for (const auto& c : cases)
        EXPECT_EQ(Name(Key(c.tonic, c.scale).Spell(c.midi, nullptr, c.direction)), c.name)
            << c.tonic << " " << c.scale << " " << c.midi;
}

TEST_F(ScoreSpelling, ChordTonesSpellTheNotesOutsideTheScale)
{
    // A secondary dominant in C major: D major's F# is its raised third.
    const KeySpelling key = Key(0, "major (natural)");
    const ChordSymbol chord = MakeChordSymbol(HarmonicEvent(Time{0, 0.0}, 2, "13+5"), key);
    EXPECT_EQ(Name(key.Spell(66, &chord.m_Tones, -1)), "F#4");
    EXPECT_EQ(Name(key.Spell(66, nullptr, -1)), "Gb4");
}

TEST_F(ScoreSpelling, ChordSymbolsNameRootKindAndBass)
{
    const struct {
        int tonic;
        const char* scale;
        int basis;
        const char* chord;
        const char* root;
        const char* kind;
        const char* bass;  // "" for none
    } cases[] = {
        {0, "major (natural)", 1, "135", "C", "major", ""},
        {0, "major (natural)", 5, "1357", "G", "dominant", ""},
        {0, "major (natural)", 2, "1357", "D", "minor-seventh", ""},
        {0, "major (natural)", 4, "1357", "F", "major-seventh", ""},
        {0, "major (natural)", 7, "1357", "B", "half-diminished", ""},
        {0, "major (natural)", 7, "135", "B", "diminished", ""},
        {0, "major (natural)", 1, "1356", "C", "major-sixth", ""},
        {0, "major (natural)", 1, "351", "C", "major", "E"},  // first inversion
        {0, "major (natural)", 1, "13-5", "C", "minor", ""},
        {0, "major (natural)", 1, "145", "C", "suspended-fourth", ""},
        {9, "minor (harmonic)", 5, "135", "E", "major", ""},
        {9, "minor (harmonic)", 7, "1357", "G#", "diminished-seventh", ""},
        {9, "minor (natural)", 1, "1357", "A", "minor-seventh", ""},
        {3, "minor (harmonic)", 6, "1357", "Cb", "major-seventh", ""},
        {0, "major (natural)", 5, "13579", "G", "dominant-ninth", ""},
    };
    for (const auto& c : cases) {
        const ChordSymbol s = MakeChordSymbol(HarmonicEvent(Time{0, 0.0}, c.basis, c.chord), Key(c.tonic, c.scale));
        EXPECT_EQ(Name(s.m_Root), c.root) << c.basis << " " << c.chord;
        EXPECT_STREQ(s.m_Kind, c.kind) << c.basis << " " << c.chord;
        EXPECT_EQ(s.m_HasBass ? Name(s.m_Bass) : std::string(), c.bass) << c.basis << " " << c.chord;
    }
}

TEST_F(ScoreSpelling, WhatAKindDoesNotNameIsAddedAsDegrees)
{
    // The tonic chord of natural minor with its sixth: a minor chord with a flat sixth added.
    const ChordSymbol s = MakeChordSymbol(HarmonicEvent(Time{0, 0.0}, 1, "1356"), Key(9, "minor (natural)"));
    EXPECT_STREQ(s.m_Kind, "minor");
    ASSERT_EQ(s.m_Degrees.size(), 1u);
    EXPECT_EQ(s.m_Degrees[0].m_Value, 6);
    EXPECT_EQ(s.m_Degrees[0].m_Alter, -1);
    EXPECT_STREQ(s.m_Degrees[0].m_Type, "add");
    // A basis far out of any scale, and characters that are not digits, still name a chord.
    const ChordSymbol odd = MakeChordSymbol(HarmonicEvent(Time{0, 0.0}, 2147483647, "1 ~3"), Key(0, "major (natural)"));
    EXPECT_EQ(odd.m_Tones.size(), 4u);
    // An empty chord is still its root.
    const ChordSymbol empty = MakeChordSymbol(HarmonicEvent(Time{0, 0.0}, 4, ""), Key(0, "major (natural)"));
    EXPECT_EQ(Name(empty.m_Root), "F");
    EXPECT_STREQ(empty.m_Kind, "none");
}
