/*
 * Compares the pitch functions with worked numbers and with two slow reference walks. WalkAlign
 * and WalkMidi reach their results one octave at a time, and grids of inputs require
 * AlignDegreeToChord and SemitoneToMidi to agree with them. Inputs near the limits of int are
 * checked by range or distance instead, since stepping there would take too long or overflow. The
 * fixture registers the scales and looks up the major one, which the semitone tests share.
 */
#include "base/Scale.h"
#include "model/ModelTestSupport.h"
#include "model/Pitch.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using namespace model_test;

namespace {

class PitchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lookup needs the registered scales. A failed assertion here also keeps the test body
        // from running with a null scale.
        RegisterBuiltInScales();
        m_Major = FindScale("major (natural)");
        ASSERT_NE(m_Major, nullptr);
    }
    const Scale* m_Major = nullptr;
};

// The nearest-chord-tone walk step by step, as musicians describe it.
int WalkAlign(const HarmonicEvent& h, int p)
{
    // Stays the result when the chord holds no digit, which is why empty and accidental-only
    // chords are expected to give 10000.
    int best = 10000;
    // The strict comparison keeps the first of two equally near tones. For basis 1, chord 135 and
    // p = 4, tone 3 is kept and 5, also 1 away, does not replace it.
    auto compare = [&](int t) {
        if (std::abs(t - p) < std::abs(best - p))
            best = t;
    };
    for (char c : h.chord) {
        if (c == '+' || c == '-')
            continue;
        // Digit 1 is the basis itself. Other characters go through the same arithmetic: '/' counts
        // as -1, so with basis 1 it starts at degree -1.
        int t = h.basis + (c - '0') - 1;
        compare(t);
        // An octave is 7 degrees. The walk stops once it reaches or passes p, so the nearest
        // repeats on both sides of p have been compared.
        if (t > p)
            while (t > p) {
                t -= 7;
                compare(t);
            }
        else
            while (t < p) {
                t += 7;
                compare(t);
            }
    }
    return best;
}

// Register folding one octave at a time.
int WalkMidi(int transpose, int octave, int p)
{
    int base = transpose + 12 * octave + 48;
    // Transposes of 8 and more go down instead of up: 7 gives 55, but 8 gives 44 and not 56.
    if (transpose > 7)
        base -= 12;
    // Raising and lowering cannot undo each other, as 26..108 is wider than an octave. Pitch 80
    // goes 128, 116, 104; pitch -40 goes 8, 20, 32.
    while (base + p < 26)
        base += 12;
    while (base + p > 108)
        base -= 12;
    return base + p;
}

TEST_F(PitchTest, AlignDegreeToChordPrefersTheEarlierOfTwoNearest)
{
    const HarmonicEvent triad(Time{}, 1, "135");
    EXPECT_EQ(AlignDegreeToChord(triad, 4), 3);  // 3 and 5 are both 1 away
    EXPECT_EQ(AlignDegreeToChord(triad, 9), 8);  // 1 + 7
    EXPECT_EQ(AlignDegreeToChord(HarmonicEvent(Time{}, 1, ""), 4), 10000);
    EXPECT_EQ(AlignDegreeToChord(HarmonicEvent(Time{}, 1, "+-"), 4), 10000);

    // The octave walk in closed form gives what the step-by-step walk gives.
    const char* chords[] = {"135", "1357", "153", "3-57", "7", "1+3-5", "9a", "//1"};
    for (const char* chord : chords)
        for (int basis = -9; basis <= 12; ++basis)
            for (int p = -40; p <= 40; ++p) {
                const HarmonicEvent h(Time{}, basis, chord);
                ASSERT_EQ(AlignDegreeToChord(h, p), WalkAlign(h, p)) << chord << " " << basis << " " << p;
            }
    // Far-away pitches answer at once and stay near them.
    for (int far : {INT_MAX - 3, INT_MIN + 5}) {
        // Wide enough that the subtraction below cannot overflow, even if the result were far off.
        const long long aligned = AlignDegreeToChord(triad, far);
        EXPECT_LE(std::llabs(aligned - far), 1) << far;  // degrees 1, 3, 5 leave no pitch further than 1
    }
}

TEST_F(PitchTest, FoldEventPitchIntoTheMelodyRange)
{
    // Whole octaves of 7 degrees are added or taken until the value first enters -6..22: -20 goes
    // to -13 and -6, 36 to 29 and 22. The range spans several octaves, so 23 stops at 16.
    const struct {
        int in, out;
    } cases[] = {{-7, 0},  {-8, -1}, {-13, -6}, {-20, -6}, {23, 16}, {29, 22},
                 {36, 22}, {30, 16}, {-6, -6},  {22, 22},  {0, 0},   {5, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(FoldEventPitch(c.in), c.out) << c.in;
    for (int extreme : {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1}) {
        const int folded = FoldEventPitch(extreme);
        EXPECT_GE(folded, -6);
        EXPECT_LE(folded, 22);
        // A multiple of 7 means that only the octave changed. The difference is widened because
        // INT_MAX + 6 does not fit an int.
        EXPECT_EQ(((static_cast<long long>(extreme) - folded) % 7), 0) << extreme;
    }
}

TEST_F(PitchTest, UniquePartPitchOperationsUseTheHarmonyInForce)
{
    Owned<UniquePart> u;
    BuildStructure(*u, {{0}}, {4});
    UniquePhrase* p = u->GetUniquePhrase(0);
    p->AddEvent(CreateTime(0, 0.5), CreateTime(0, 1.0));  // before the first harmonic event
    p->AddEvent(CreateTime(1, 0.0), CreateTime(1, 1.0));  // exactly at one
    p->AddEvent(CreateTime(2, 1.0), CreateTime(2, 2.0));  // where two start together
    p->AddEvent(CreateTime(3, 0.0), CreateTime(3, 1.0));
    // The reads by index below need the collected list; indices 0 to 3 follow the order of the
    // four starts.
    u->CollectEvents();
    EXPECT_EQ(u->GetEventBasis(0), 0);  // no harmony yet
    EXPECT_EQ(u->AlignPitchToHarm(0, 6), 6);

    u->AddHarmonic(CreateTime(0, 1.0), 1, "135");
    u->AddHarmonic(CreateTime(1, 0.0), 4, "135");
    u->AddHarmonic(CreateTime(2, 0.0), 2, "135");
    u->AddHarmonic(CreateTime(2, 0.0), 5, "1357");
    // Starts after all four events, so basis 6 can only come from the fallback for an event before
    // the first harmony.
    u->AddHarmonic(CreateTime(3, 2.0), 6, "13");
    EXPECT_EQ(u->GetEventBasis(0), 6);  // the last harmonic event of the list
    EXPECT_EQ(u->GetEventBasis(1), 4);
    EXPECT_EQ(u->GetEventBasis(2), 5);  // the later of two equal starts
    EXPECT_EQ(u->GetEventBasis(3), 5);
    // Pitch 5 is 1 away from both 4 and 6; the basis tone 4 is met first.
    EXPECT_EQ(u->AlignPitchToHarm(1, 5), 4);   // chord tones 4, 6, 8 (and octaves)
    EXPECT_EQ(u->AlignPitchToHarm(2, 10), 9);  // 5, 7, 9, 11: 9 and 11 tie, 9 comes first

    const struct {
        int in, stored;
    } folds[] = {{-7, 0}, {23, 16}, {12, 12}};
    for (const auto& f : folds) {
        EXPECT_EQ(u->SetEventPitch(3, f.in), f.stored);
        EXPECT_EQ(u->GetEventPitch(3), f.stored);
    }
}

TEST_F(PitchTest, ChordTextsAndComponents)
{
    // An accidental belongs to the digit before it, so four characters make three components.
    const HarmonicEvent h(Time{}, 1, "1+35");
    EXPECT_EQ(h.ComponentCount(), 3);
    int digit = 0, accidental = 0;
    ASSERT_TRUE(h.Component(0, digit, accidental));
    EXPECT_EQ(digit, 1);
    EXPECT_EQ(accidental, 1);
    ASSERT_TRUE(h.Component(1, digit, accidental));
    EXPECT_EQ(digit, 3);
    EXPECT_EQ(accidental, 0);
    EXPECT_FALSE(h.Component(3, digit, accidental));
    EXPECT_FALSE(h.Component(-1, digit, accidental));

    EXPECT_EQ(HarmonicEvent(Time{}, 1, "12345678901234567890").chord, "1234567890123456");
    Owned<UniquePart> u;
    u->AddHarmonic(CreateTime(1, 2.0), 3, "13-57abcdefghijklmnop");
    ASSERT_EQ(u->m_Harmony.size(), 1u);
    EXPECT_EQ(u->m_Harmony[0].chord.size(), 16u);
    EXPECT_EQ(u->m_Harmony[0].basis, 3);
    EXPECT_EQ(u->m_Harmony[0].start, CreateTime(1, 2.0));
}

TEST_F(PitchTest, ChordComponentSemitonesRepeatByOctaves)
{
    // Indices past the chord wrap by octaves, rounding down for negative ones. With three tones, 7
    // is two octaves up plus tone 1, 24 + 4 = 28; -4 is two octaves down plus tone 2, -24 + 7 =
    // -17.
    const struct {
        const char* chord;
        int basis, n, semitone;
    } cases[] = {
        {"135", 1, 0, 0},  {"135", 1, 1, 4},    {"135", 1, 2, 7},  {"135", 1, 3, 12}, {"135", 1, -1, -5},
        {"135", 1, 7, 28}, {"135", 1, -4, -17}, {"1+35", 1, 0, 1}, {"1+35", 1, 1, 4}, {"13-5", 1, 1, 3},
        {"135", 5, 0, 7},  {"1357", 5, 3, 17},  {"", 1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChordComponentSemitone(HarmonicEvent(Time{}, c.basis, c.chord), c.n, *m_Major), c.semitone)
            << c.chord << " " << c.basis << " " << c.n;
    const HarmonicEvent triad(Time{}, 1, "135");
    EXPECT_LT(ChordComponentSemitone(triad, INT_MIN, *m_Major), 0);  // answers at once
    EXPECT_GT(ChordComponentSemitone(triad, INT_MAX, *m_Major), 0);
}

TEST_F(PitchTest, AlignSemitoneToScale)
{
    // A semitone outside the scale first drops to the member below, then moves k members: 6 drops
    // to 5 and one step gives 7; 10 drops to 9 and one step back gives 7.
    const struct {
        int a, k, out;
    } cases[] = {{1, 0, 0},      {6, 1, 7}, {-1, 0, -1}, {13, 0, 12}, {0, 7, 12},
                 {-12, -1, -13}, {4, 2, 7}, {10, -1, 7}, {11, 1, 12}, {-11, 0, -12}};
    for (const auto& c : cases)
        EXPECT_EQ(AlignSemitoneToScale(*m_Major, c.a, c.k), c.out) << c.a << " " << c.k;
    // A scale whose root is not a member moves up from it.
    Scale odd;
    odd.m_Steps = {false, false, true, false, false, false, false, true, false, false, false, false};
    EXPECT_EQ(AlignSemitoneToScale(odd, 0, 0), 2);
    EXPECT_EQ(AlignSemitoneToScale(odd, 1, 1), 7);
    Scale none;  // no members at all: no endless search
    EXPECT_EQ(AlignSemitoneToScale(none, 5, 3), 0);
}

TEST_F(PitchTest, SemitoneToMidiFindsTheNearestPlayableRegister)
{
    const struct {
        int transpose, octave, p, midi;
    } cases[] = {
        {0, 0, 0, 48},  {9, 0, 0, 45},  {0, 0, 80, 104}, {0, 1, 80, 104}, {0, 0, -40, 32},
        {2, -3, 0, 26}, {0, 6, 0, 108}, {7, 0, 0, 55},   {8, 0, 0, 44},   {11, 0, 1, 48},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SemitoneToMidi(c.transpose, c.octave, c.p), c.midi) << c.transpose << " " << c.octave << " " << c.p;
    // Steps of 7 still meet all twelve pitch classes, as 7 and 12 share no factor.
    for (int transpose = 0; transpose < 12; ++transpose)
        for (int octave = -12; octave <= 12; ++octave)
            for (int p = -200; p <= 200; p += 7)
                ASSERT_EQ(SemitoneToMidi(transpose, octave, p), WalkMidi(transpose, octave, p));
    // WalkMidi cannot serve here: 48 + INT_MAX overflows.
    for (int p : {INT_MIN, INT_MAX}) {
        const int midi = SemitoneToMidi(0, 0, p);
        EXPECT_GE(midi, 26);
        EXPECT_LE(midi, 108);
    }
}

}  // namespace
