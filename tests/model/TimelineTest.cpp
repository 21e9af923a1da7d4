// The song's time line on a small hand-built song: four parts (the first and
// the last playing the same unique part, the second without bars) at three
// tempo factors, and tempo changes inside a part, at exactly a part's start
// and in the last part. The figures are worked out by hand in the comments.
#include "model/ModelTestSupport.h"
#include "model/Timeline.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace model_test;

namespace {

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBuiltInScales();
        // Song tempo 120. Timeline bars: part 0 = lead-in + 2 bars of 4 (bars 0..2,
        // beats 0..12), part 1 = no bars (at bar 3), part 2 = 3 bars of 3 (bars 3..5,
        // beats 12..21), part 3 = 2 bars of 4 and two closing bars (bars 6..9, beats 21..37).
        MakeSong(*m_Song, {{2, 4}, {0, 3}, {3, 3}, {2, 4}});
        m_Song->GetPart(3)->SetUniquePart(0);
        const double factors[] = {1.0, 2.0, 0.5, 1.5};  // 120, 240, 60, 180 beats a minute
        for (int i = 0; i < 4; ++i)
            m_Song->GetPart(i)->SetTempoMod(factors[i]);
        m_Song->m_TempoMods = {
            {1, 2.0, 0.5},  // beat 6, inside part 0
            {6, 0.0, 2.0},  // exactly where part 3 starts
            {7, 2.0, 0.5},  // beat 27, inside part 3
        };
        m_Song->AddTrack("Lead", 1, 100, 64);
        m_Song->m_Tracks[0].m_Notes = {
            {{1, 0.5}, {2, 0.0}, 60, 100},     // the first note on: beat 1.5
            {{30, 0.25}, {33, 0.0}, 62, 100},  // the last note off: beat 33
            {{40, 0.0}, {41, 0.0}, 200, 100},  // a key MIDI cannot carry: left out
        };
        m_Song->AddTrack("Beyond", 1, 100, 64);
        m_Song->m_Tracks[1].m_Channel = 16;  // a channel MIDI does not have: left out
        m_Song->m_Tracks[1].m_Notes = {{{50, 0.0}, {52, 0.0}, 60, 100}};
    }

    testing_support::LogInTempFolder m_Log;
    Owned<Song> m_Song;
};

TEST_F(TimelineTest, PartsStartAfterTheLeadInBarAndTheLastPlaysTwoClosingBars)
{
    const Timeline t(*m_Song);
    ASSERT_EQ(t.Parts(), 4);
    struct Expected {
        int64_t bar, beat, playingBars;
        int metrum;
        double bpm, seconds;
    };
    // Seconds: part 0 plays beats 0..6 at 120 (3 s) and 6..12 at 60 (6 s); part 1
    // takes no time; part 2 plays 9 beats at 60 (9 s).
    const Expected expected[] = {
        {0, 0, 3, 4, 120.0, 0.0}, {3, 12, 0, 3, 240.0, 9.0}, {3, 12, 3, 3, 60.0, 9.0}, {6, 21, 4, 4, 180.0, 18.0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.PartStartBar(i), expected[i].bar);
        EXPECT_EQ(t.PartStartBeat(i), expected[i].beat);
        EXPECT_EQ(t.PartStartTick(i), expected[i].beat * 480);
        EXPECT_EQ(t.PlayingBars(i), expected[i].playingBars);
        EXPECT_EQ(t.Metrum(i), expected[i].metrum);
        EXPECT_DOUBLE_EQ(t.PartBpm(i), expected[i].bpm);
        EXPECT_DOUBLE_EQ(t.PartStartSeconds(i), expected[i].seconds);
    }
    // Bars: before the song in the first part's metrum, inside part 2, beyond the end.
    EXPECT_EQ(t.BarStartBeat(-1), -4);
    EXPECT_EQ(t.BarStartBeat(4), 15);
    EXPECT_EQ(t.BarStartTick(4), 15 * 480);
    EXPECT_DOUBLE_EQ(t.BarStartSeconds(4), 12.0);
    EXPECT_EQ(t.BarStartBeat(7), 25);
    EXPECT_EQ(t.BarStartBeat(100), 29);
    for (int bar = -2; bar < 12; ++bar)
        EXPECT_EQ(t.BarStartBeat(bar), m_Song->BarToBeat(bar)) << "bar " << bar;
}

TEST_F(TimelineTest, ThePlayerTakesAChangeAtAPartsStartInThatPart)
{
    const Timeline t(*m_Song);
    // Part 3 starts at 180 x 2 = 360 (6 beats, 1 s), from beat 27 at 180 x 0.5 = 90
    // (10 beats and the closing bars, 6 2/3 s).
    EXPECT_DOUBLE_EQ(t.SecondsAtBeat(27.0), 19.0);
    EXPECT_DOUBLE_EQ(t.PlaybackSeconds(), 18.0 + 1.0 + 10.0 * 60.0 / 90.0);
    EXPECT_DOUBLE_EQ(t.SecondsAtBeat(-3.0), 0.0);
    EXPECT_DOUBLE_EQ(t.SecondsAtBeat(3.0), 1.5);
    // Beyond the song the last tempo goes on.
    EXPECT_DOUBLE_EQ(t.SecondsAtBeat(40.0), 19.0 + 13.0 * 60.0 / 90.0);
    // Length as the window shows it: 4 s + 0 s + 9 s + 8 beats at 180 (2.67 s), rounded once.
    EXPECT_EQ(t.LengthSeconds(), 16);
    EXPECT_EQ(m_Song->GetLengthSeconds(), 16);
}

TEST_F(TimelineTest, TheFileWritesAChangeAtAPartsStartAfterThatPartsOwnTempo)
{
    const Timeline t(*m_Song);
    struct Expected {
        int part, mod;
        int64_t tick, delta;
        uint32_t microseconds;
    };
    const Expected expected[] = {
        {0, -1, 0, 0, 500000},         // 120
        {0, 0, 2880, 2880, 1000000},   // bar 1 beat 2, at 60
        {1, -1, 5760, 2880, 250000},   // 240
        {2, -1, 5760, 0, 1000000},     // 60
        {3, -1, 10080, 4320, 333333},  // part 3's own 180
        {3, 1, 10080, 0, 166666},      // the change at part 3's start, as the player takes it: 180 x 2
        {3, 2, 12960, 2880, 666666},   // 180 x 0.5
    };
    const auto& events = t.FileTempoEvents();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t k = 0; k < events.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(events[k].m_Part, expected[k].part);
        EXPECT_EQ(events[k].m_Mod, expected[k].mod);
        EXPECT_EQ(events[k].m_Tick, expected[k].tick);
        EXPECT_EQ(events[k].m_Delta, expected[k].delta);
        EXPECT_EQ(events[k].m_Microseconds, expected[k].microseconds);
    }
    // Parts 0 to 2 also look at the change beyond their end.
    EXPECT_EQ(t.FileTempoChecks(0), 2);
    EXPECT_EQ(t.FileTempoChecks(1), 1);
    EXPECT_EQ(t.FileTempoChecks(2), 1);
    EXPECT_EQ(t.FileTempoChecks(3), 2);
}

TEST_F(TimelineTest, PlayingSecondsRunFromTheFirstNoteOnToTheLastNoteOff)
{
    const Timeline t(*m_Song);
    ASSERT_TRUE(t.HasNotes());
    EXPECT_EQ(t.FirstNoteOnTick(), 720);
    EXPECT_EQ(t.LastNoteOffTick(), 33 * 480);
    EXPECT_DOUBLE_EQ(t.FirstNoteOnSeconds(), 0.75);
    EXPECT_DOUBLE_EQ(t.LastNoteOffSeconds(), 23.0);  // 6 beats at 90 after beat 27
    EXPECT_DOUBLE_EQ(t.PlayingSeconds(), 22.25);

    m_Song->m_Tracks.clear();
    EXPECT_FALSE(Timeline(*m_Song).HasNotes());
    EXPECT_EQ(Timeline(*m_Song).PlayingSeconds(), 0.0);
}

TEST_F(TimelineTest, AStoppedClockNeverReachesWhatFollows)
{
    m_Song->GetPart(2)->SetTempoMod(0.0);
    const Timeline t(*m_Song);
    EXPECT_LT(t.PlaybackSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(t.SecondsAtBeat(10.0), 7.0);  // part 0 still plays: 3 s, then 4 beats at 60
    EXPECT_LT(t.SecondsAtBeat(13.0), 0.0);
    EXPECT_LT(t.LastNoteOffSeconds(), 0.0);
    EXPECT_LT(t.PlayingSeconds(), 0.0);
}

TEST_F(TimelineTest, ASongWithoutPartsHasAnEmptyTimeline)
{
    Owned<Song> empty;
    const Timeline t(*empty);
    EXPECT_EQ(t.Parts(), 0);
    EXPECT_EQ(t.BarStartBeat(3), 0);
    EXPECT_EQ(t.PlaybackSeconds(), 0.0);
    EXPECT_EQ(t.LengthSeconds(), 0);
    EXPECT_TRUE(t.FileTempoEvents().empty());
}

}  // namespace

namespace {

// Seconds at a tick by the file's tempo track alone, as a player of the file counts them.
double FileSecondsAt(const Timeline& t, int64_t tick)
{
    double seconds = 0.0;
    int64_t at = 0;
    uint32_t microseconds = 500000;
    for (const Timeline::TempoEvent& e : t.FileTempoEvents()) {
        if (e.m_Tick > tick)
            break;
        seconds += double(e.m_Tick - at) / kTicksPerBeat * microseconds / 1e6;
        at = e.m_Tick;
        microseconds = e.m_Microseconds;
    }
    return seconds + double(tick - at) / kTicksPerBeat * microseconds / 1e6;
}

}  // namespace

// Two one-bar parts, the second slowed to half at its first beat: the player takes
// 4 s for the lead-in bar and the first part and 12 s for the second with its closing
// bars. The file used to write the change before the second part's own tempo, which
// overrode it, and lasted 8 s; it lasts what the player plays now.
TEST(TimelineFile, AChangeAtAPartsFirstBeatLastsInTheFileAsInThePlayer)
{
    testing_support::LogInTempFolder log;
    RegisterBuiltInScales();
    Owned<Song> song;
    MakeSong(*song, {{1, 4}, {1, 4}});
    song->AddTempoMod(CreateTime(1, 0.0), 0.5);
    const Timeline t(*song);
    EXPECT_DOUBLE_EQ(t.PlaybackSeconds(), 16.0);
    const int64_t end = t.PartStartTick(1) + 3 * 4 * kTicksPerBeat;
    EXPECT_NEAR(FileSecondsAt(t, end), 16.0, 0.001);
    // And at a tempo that is not a whole number of beats a minute (111.6).
    song->GetPart(0)->SetTempoMod(0.93);
    const Timeline slower(*song);
    EXPECT_NEAR(FileSecondsAt(slower, end), slower.PlaybackSeconds(), 0.001);
}
