// The score's rhythm: notes put on the notation grid, the values they are
// written in, and the voices of a track's staves.
#include "model/Song.h"
#include "output/score/NoteValues.h"
#include "output/score/ScoreQuantizer.h"
#include "output/score/ScoreVoices.h"

#include "OutputSong.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "quarter. ~eighth" style: each value's type, its dots and whether it is a triplet.
std::string Values(ScoreTime start, ScoreTime end, int metrum, bool rest, std::vector<bool> triplets = {})
{
    std::vector<NoteValue> values;
    if (rest)
        RestValues(start, end, metrum, triplets, values);
    else
        NoteValues(start, end, metrum, triplets, values);
    std::string text;
    for (const NoteValue& v : values) {
        text += (text.empty() ? "" : " ") + std::string(v.m_Type);
        text.append(static_cast<size_t>(v.m_Dots), '.');
        if (v.m_Triplet)
            text += "/3";
    }
    return text;
}

struct Onset {
    ScoreTime m_Start;
    ScoreTime m_End;
    int m_Pitch;
};

std::vector<Onset> Quantized(const QuantizedTrack& track)
{
    std::vector<Onset> out;
    for (const ScoreNote& n : track.m_Notes)
        out.push_back({n.m_Start, n.m_End, n.m_Pitch});
    return out;
}

bool operator==(const Onset& a, const Onset& b)
{
    return a.m_Start == b.m_Start && a.m_End == b.m_End && a.m_Pitch == b.m_Pitch;
}

void PrintTo(const Onset& o, std::ostream* os)
{
    *os << "{" << o.m_Start << ", " << o.m_End << ", " << o.m_Pitch << "}";
}

}  // namespace

TEST(ScoreNoteValues, NotesShowTheBeatsAndRestsAreCountedBeatByBeat)
{
    const struct {
        ScoreTime start;
        ScoreTime end;
        int metrum;
        bool rest;
        const char* values;
    } cases[] = {
        {0, 48, 4, false, "whole"},
        {0, 36, 4, false, "half."},
        {0, 36, 3, false, "half."},
        {12, 36, 3, false, "half"},
        {12, 36, 4, false, "quarter quarter"},  // a half on beat two would hide the middle of the bar
        {24, 48, 4, false, "half"},
        {0, 18, 4, false, "quarter."},         // a dotted quarter from the beat
        {12, 30, 4, false, "quarter eighth"},  // but not across the middle
        {6, 24, 4, false, "eighth quarter"},   // off the beat: tied at the next beat
        {3, 12, 4, false, "eighth."},          // a dotted eighth from the second sixteenth
        {3, 9, 4, false, "eighth"},
        {0, 21, 4, false, "quarter eighth."},
        {0, 4, 4, false, "eighth/3"},
        {4, 12, 4, false, "quarter/3"},
        {0, 12, 4, false, "quarter"},  // a whole triplet beat is a quarter
        {12, 48, 4, true, "quarter half"},
        {0, 36, 4, true, "half quarter"},
        {3, 12, 4, true, "16th eighth"},
        {0, 9, 4, true, "eighth 16th"},
        {36, 72, 6, true, "quarter half"},
    };
    for (const auto& c : cases) {
        // The cases that name triplets are written in a measure whose first beat is one.
        const bool triplet = std::string(c.values).find("/3") != std::string::npos || (c.start == 0 && c.end == 12);
        std::vector<bool> triplets(static_cast<size_t>(c.metrum), false);
        triplets[0] = triplet;
        EXPECT_EQ(Values(c.start, c.end, c.metrum, c.rest, triplets), c.values)
            << c.start << ".." << c.end << " in " << c.metrum << (c.rest ? " (rest)" : "");
    }
}

TEST(ScoreQuantizer, PlayedTimingIsWrittenAsMeant)
{
    OutputSong song({{4, 4}});
    song.AddTrack("Lead");
    // Bar 1 starts at beat 4. Late by up to 0.03 beats, and held for 85% of each value.
    song.AddNote(0, 4.02, 4.02 + 0.85, 60);   // a quarter
    song.AddNote(0, 5.01, 5.01 + 0.425, 62);  // an eighth
    song.AddNote(0, 5.53, 5.53 + 0.425, 64);  // an eighth
    song.AddNote(0, 6.00, 6.00 + 1.7, 65);    // a half
    song.AddNote(0, 12.0, 12.7, 67);          // before a rest: its end on an eighth
    const QuantizedTrack q = QuantizeTrack(song->m_Tracks[0], song->Layout(), false);
    const std::vector<Onset> expected{{48, 60, 60}, {60, 66, 62}, {66, 72, 64}, {72, 96, 65}, {144, 156, 67}};
    EXPECT_EQ(Quantized(q), expected);
    EXPECT_EQ(q.m_PartSwing[0], 0.0);
}

TEST(ScoreQuantizer, SwungEighthsAreWrittenStraight)
{
    OutputSong song({{4, 4}, {4, 4}});
    song.AddTrack("Lead");
    // Part 0 swings its eighths (the second at two thirds of the beat, a little
    // late); part 1 plays them straight.
    for (int beat = 4; beat < 20; ++beat) {
        song.AddNote(0, beat + 0.01, beat + 0.6, 60);
        song.AddNote(0, beat + 0.68, beat + 0.95, 62);
    }
    for (int beat = 20; beat < 36; ++beat) {
        song.AddNote(0, beat, beat + 0.45, 60);
        song.AddNote(0, beat + 0.5, beat + 0.95, 62);
    }
    const QuantizedTrack q = QuantizeTrack(song->m_Tracks[0], song->Layout(), false);
    EXPECT_NEAR(q.m_PartSwing[0], 2.0 / 3.0, 0.02);
    EXPECT_EQ(q.m_PartSwing[1], 0.0);
    ASSERT_EQ(q.m_Notes.size(), 64u);
    for (size_t i = 0; i < q.m_Notes.size(); ++i)
        EXPECT_EQ(q.m_Notes[i].m_Start, 48 + ScoreTime(i) * 6) << i;
}

TEST(ScoreQuantizer, ThirdsOfABeatAreTriplets)
{
    OutputSong song({{2, 4}});
    song.AddTrack("Lead");
    song.AddNote(0, 4.0, 4.33, 60);
    song.AddNote(0, 4.34, 4.66, 62);
    song.AddNote(0, 4.68, 5.0, 64);
    song.AddNote(0, 5.0, 5.25, 65);  // the next beat is in sixteenths
    song.AddNote(0, 5.25, 5.5, 67);
    const QuantizedTrack q = QuantizeTrack(song->m_Tracks[0], song->Layout(), false);
    EXPECT_TRUE(q.IsTripletBeat(4));
    EXPECT_FALSE(q.IsTripletBeat(5));
    const std::vector<Onset> expected{{48, 52, 60}, {52, 56, 62}, {56, 60, 64}, {60, 63, 65}, {63, 66, 67}};
    EXPECT_EQ(Quantized(q), expected);
}

TEST(ScoreQuantizer, NotesOutsideTheWrittenBarsAreLeftOut)
{
    OutputSong song({{1, 4}});
    song.AddTrack("Lead");
    song.AddNote(0, 3.0, 4.0, 60);   // in the lead-in bar: kept (an upbeat)
    song.AddNote(0, 7.0, 9.0, 62);   // held past the song's end: ends with it
    song.AddNote(0, 8.0, 9.0, 64);   // in the closing bars: not written
    song.AddNote(0, 8.5, 9.0, 200);  // no MIDI key
    const QuantizedTrack q = QuantizeTrack(song->m_Tracks[0], song->Layout(), false);
    const std::vector<Onset> expected{{36, 48, 60}, {84, 96, 62}};
    EXPECT_EQ(Quantized(q), expected);
}

TEST(ScoreVoices, ChordsShareAVoiceAndOverlappingLinesTakeASecond)
{
    OutputSong song({{2, 4}});
    song.AddTrack("Pad", 49);
    song.AddNote(0, 4.0, 8.0, 48);  // a held note...
    song.AddNote(0, 4.0, 5.0, 60);  // ...under a line of quarters, the first a chord of two
    song.AddNote(0, 4.0, 5.0, 64);
    song.AddNote(0, 5.0, 6.0, 62);
    song.AddNote(0, 6.0, 7.0, 64);
    const QuantizedTrack q = QuantizeTrack(song->m_Tracks[0], song->Layout(), false);
    const std::vector<ScoreVoice> voices = MakeVoices(q, StaffKind::Single, 60);
    ASSERT_EQ(voices.size(), 2u);
    ASSERT_EQ(voices[0].m_Chords.size(), 3u);
    EXPECT_EQ(voices[0].m_Chords[0].m_Keys, (std::vector<int>{60, 64}));
    EXPECT_EQ(voices[0].m_Chords[1].m_Keys, (std::vector<int>{62}));
    EXPECT_TRUE(voices[1].m_Lower);
    ASSERT_EQ(voices[1].m_Chords.size(), 1u);
    EXPECT_EQ(voices[1].m_Chords[0].m_Keys, (std::vector<int>{48}));
    EXPECT_EQ(voices[1].m_Chords[0].m_End, 96);
}

TEST(ScoreVoices, APianoSplitsByRegisterAndDrumsByHandsAndFeet)
{
    OutputSong song({{1, 4}});
    song.AddTrack("Piano", 1);
    song.AddNote(0, 4.0, 5.0, 48);
    song.AddNote(0, 4.0, 5.0, 67);
    const std::vector<ScoreVoice> piano =
        MakeVoices(QuantizeTrack(song->m_Tracks[0], song->Layout(), false), StaffKind::Grand, 60);
    ASSERT_EQ(piano.size(), 2u);
    EXPECT_EQ(piano[0].m_Staff, 1);
    EXPECT_EQ(piano[0].m_Chords[0].m_Keys, (std::vector<int>{67}));
    EXPECT_EQ(piano[1].m_Staff, 2);
    EXPECT_EQ(piano[1].m_Number, 5);
    EXPECT_EQ(piano[1].m_Chords[0].m_Keys, (std::vector<int>{48}));

    song.AddTrack("Drums");
    for (double beat : {4.0, 4.5, 5.0, 5.5})
        song.AddNote(1, beat, beat + 0.1, 42);  // hi-hat eighths
    song.AddNote(1, 4.0, 4.1, 36);              // kick on one and three
    song.AddNote(1, 6.0, 6.1, 36);
    const std::vector<ScoreVoice> drums =
        MakeVoices(QuantizeTrack(song->m_Tracks[1], song->Layout(), true), StaffKind::Percussion, 60);
    ASSERT_EQ(drums.size(), 2u);
    ASSERT_EQ(drums[0].m_Chords.size(), 4u);
    EXPECT_EQ(drums[0].m_Chords[0].m_End, 54);  // an eighth, until the next hit
    ASSERT_EQ(drums[1].m_Chords.size(), 2u);
    EXPECT_EQ(drums[1].m_Chords[0].m_End, 60);  // a quarter: never past its beat
}
