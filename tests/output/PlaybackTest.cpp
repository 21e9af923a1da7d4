#include "model/Song.h"
#include "output/MidiMessage.h"
#include "output/MidiOutputDevice.h"
#include "output/PlaybackState.h"
#include "output/RecordingBackend.h"
#include "output/SongPlayback.h"

#include "OutputSong.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;

namespace {

using testing_support::SilenceSequence;

// A device on a recording backend, and the front end that records the display.
class PlaybackTest : public ::testing::Test {
protected:
    PlaybackTest() : m_Device(0, MakeBackend()) {}

    std::unique_ptr<MidiBackend> MakeBackend()
    {
        auto backend = std::make_unique<RecordingBackend>();
        m_Recording = backend.get();
        return backend;
    }

    // Steps of `seconds` until playback ends; answers the number of steps (or -1 past `limit`).
    int PlayToEnd(Song& song, double seconds, int limit = 1000000)
    {
        // The display reads the mailbox on its own clock; here, after every step.
        m_FrontEnd.SamplePosition();
        for (int step = 1; step <= limit; ++step) {
            const bool ended = PlayStep(song, seconds, false, m_Device);
            m_FrontEnd.SamplePosition();
            if (ended)
                return step;
        }
        return -1;
    }

    // Messages with the status in `kinds` (high nibble), as "8x kk vv" text.
    std::vector<std::string> Notes() const
    {
        std::vector<std::string> out;
        for (uint32_t m : m_Recording->Packed()) {
            const int status = MessageStatus(m);
            if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) {
                char text[32];
                std::snprintf(text, sizeof text, "%02X %d %d", status, MessageData1(m), MessageData2(m));
                out.push_back(text);
            }
        }
        return out;
    }

    static double Beats()
    {
        const auto& s = PlaybackState::Instance();
        return s.m_Now.m_Beat + s.m_Now.m_Fraction;
    }

    LogInTempFolder m_Log;
    RecordingFrontEnd m_FrontEnd;
    RecordingBackend* m_Recording = nullptr;
    MidiOutputDevice m_Device;
};

std::vector<uint32_t> Tail(const std::vector<uint32_t>& all, size_t n)
{
    return all.size() < n ? all : std::vector<uint32_t>(all.end() - static_cast<long>(n), all.end());
}

}  // namespace

TEST_F(PlaybackTest, StartSendsEachTracksSetUpAndShowsTheFirstBeat)
{
    OutputSong song({{4, 4}});
    song.AddTrack("Piano", 1, 100, 64);
    song.AddTrack("Drums", 1, 127, 20);
    song.AddTrack("Strings", 49, 80, 100);
    StartPlayback(*song, m_Device);

    EXPECT_TRUE(IsPlaying(*song));
    EXPECT_EQ(m_Recording->Packed(), (std::vector<uint32_t>{
                                         0x0000C0, 0x400AB0, 0x6407B0,  // piano: program 0, pan 64, volume 100
                                         0x0000C9, 0x140AB9, 0x7F07B9,  // drums on channel 9
                                         0x0030C2, 0x640AB2, 0x5007B2,  // strings on channel 2, program 48
                                     }));
    m_FrontEnd.SamplePosition();
    EXPECT_EQ(m_FrontEnd.Positions(), std::vector<std::string>{"00:00:01"});
    EXPECT_TRUE(m_Log.Has("Playback started: master tempo = 120"));

    OutputSong other({{4, 4}});
    EXPECT_FALSE(IsPlaying(*other));
    EXPECT_FALSE(PlayStep(*other, 1.0, false, m_Device));  // not the song that plays: nothing moves
    EXPECT_EQ(Beats(), 0.0);
}

TEST_F(PlaybackTest, TwoSecondsAt120AdvanceFourBeatsHoweverTheyAreCut)
{
    const std::pair<double, int> steps[] = {{0.001, 2000}, {0.0011, 1818}, {0.25, 8}, {0.5, 4}, {2.0, 1}};
    for (const auto& [seconds, count] : steps) {
        OutputSong song({{4, 4}});
        StartPlayback(*song, m_Device);
        double total = 0.0;
        for (int i = 0; i < count; ++i) {
            ASSERT_FALSE(PlayStep(*song, seconds, false, m_Device));
            total += seconds;
        }
        EXPECT_NEAR(Beats(), total * 2.0, 1e-9) << seconds;
        EXPECT_NEAR(Beats(), 4.0, 0.003) << seconds;
    }
}

TEST_F(PlaybackTest, OnePartSongPlaysLeadInTwoBarsAndOneClosingBar)
{
    OutputSong song({{2, 4}});
    StartPlayback(*song, m_Device);
    const int steps = PlayToEnd(*song, 0.5);  // one beat per step at 120 bpm
    EXPECT_EQ(steps, 17);                     // the 16th beat completes in the 17th step
    EXPECT_EQ(m_FrontEnd.Positions(), (std::vector<std::string>{
                                          "00:00:01",
                                          "00:00:02",
                                          "00:00:03",
                                          "00:00:04",  //
                                          "01:01:01",
                                          "01:01:02",
                                          "01:01:03",
                                          "01:01:04",  //
                                          "01:02:01",
                                          "01:02:02",
                                          "01:02:03",
                                          "01:02:04",  //
                                          "01:03:01",
                                          "01:03:02",
                                          "01:03:03",
                                          "01:03:04",
                                      }));
    EXPECT_FALSE(IsPlaying(*song));
    EXPECT_EQ(m_FrontEnd.m_PlaybackEnded, 1);
    EXPECT_TRUE(m_Log.Has("End of playback..."));
    EXPECT_EQ(Tail(m_Recording->Packed(), 18), SilenceSequence());
}

TEST_F(PlaybackTest, TwoPartSongPlaysSevenBars)
{
    OutputSong song({{2, 4}, {2, 4}});
    StartPlayback(*song, m_Device);
    const int steps = PlayToEnd(*song, 0.01);
    EXPECT_NEAR(steps * 0.01, 7 * 4 * 0.5, 0.011);  // 28 beats at 120 bpm
    const auto positions = m_FrontEnd.Positions();
    ASSERT_EQ(positions.size(), 28u);
    EXPECT_EQ(positions[3], "00:00:04");
    EXPECT_EQ(positions[4], "01:01:01");
    EXPECT_EQ(positions[11], "01:02:04");
    EXPECT_EQ(positions[12], "02:01:01");  // the second part's bars: 02:01 to 02:04
    EXPECT_EQ(positions[27], "02:04:04");
}

TEST_F(PlaybackTest, TempoChangesScaleTheClockUntilTheNextPart)
{
    struct Case {
        TempoMod mod;
        std::vector<double> beatSeconds;  // expected seconds of beats 0.., grouped by bar
    };
    const auto bars = [](std::initializer_list<double> perBar) {
        std::vector<double> out;
        for (double s : perBar)
            out.insert(out.end(), 4, s);
        return out;
    };
    const Case cases[] = {
        // Halved from timeline bar 2 (the first part's second bar); back to full speed in part 2.
        {{2, 0.0, 0.5}, bars({0.5, 0.5, 1.0, 0.5, 0.5, 0.5, 0.5})},
        // A change at exactly the start of part 2 applies from part 2's first step.
        {{3, 0.0, 2.0}, bars({0.5, 0.5, 0.5, 0.25, 0.25, 0.25, 0.25})},
    };
    for (const auto& c : cases) {
        RecordingFrontEnd display;
        OutputSong song({{2, 4}, {2, 4}});
        song->m_TempoMods = {c.mod};
        StartPlayback(*song, m_Device);
        const double dt = 0.0005;
        std::vector<double> changes{0.0};  // times at which the display moved
        double t = 0.0;
        display.SamplePosition();
        size_t shown = display.Positions().size();
        bool ended = false;
        while (!ended && t < 60.0) {
            ended = PlayStep(*song, dt, false, m_Device);
            display.SamplePosition();
            t += dt;
            if (display.Positions().size() != shown || ended) {
                shown = display.Positions().size();
                changes.push_back(t);
            }
        }
        ASSERT_TRUE(ended);
        ASSERT_EQ(changes.size(), c.beatSeconds.size() + 1);
        for (size_t beat = 0; beat < c.beatSeconds.size(); ++beat)
            EXPECT_NEAR(changes[beat + 1] - changes[beat], c.beatSeconds[beat], 2 * dt) << "beat " << beat;
    }
}

TEST_F(PlaybackTest, NotesGoOutWhenDueAndEveryNoteIsEndedOnce)
{
    OutputSong song({{4, 4}});
    const int piano = song.AddTrack("Piano");
    song.AddNote(piano, 0.5, 2.0, 60, 90);
    song.AddNote(piano, 1.0, 1.5, 64, 80);    // overlaps the first, ends before it
    song.AddNote(piano, 2.25, 2.26, 67, 70);  // starts and ends inside one step
    song.AddNote(piano, 3.0, 4.0, 72, 60);
    song.AddNote(piano, 4.0, 5.0, 72, 65);  // the same key struck again as the one before ends
    StartPlayback(*song, m_Device);

    // 0.35 beats per step, so that no step lands exactly on a note's time.
    std::vector<std::string> timeline;
    for (int step = 1; step <= 16; ++step) {
        const size_t before = Notes().size();
        ASSERT_FALSE(PlayStep(*song, 0.175, false, m_Device));
        const auto all = Notes();
        for (size_t i = before; i < all.size(); ++i)
            timeline.push_back(std::to_string(step) + ": " + all[i]);
    }
    EXPECT_EQ(timeline, (std::vector<std::string>{
                            "2: 90 60 90",    // clock 0.70
                            "3: 90 64 80",    // 1.05
                            "5: 80 64 100",   // 1.75: note offs carry velocity 100
                            "6: 80 60 100",   // 2.10
                            "7: 90 67 70",    // 2.45: begun and ended since the last step...
                            "8: 80 67 100",   // 2.80: ...its note off follows in the next step
                            "9: 90 72 60",    // 3.15
                            "12: 80 72 100",  // 4.20: the old note ends before the key is struck again
                            "12: 90 72 65",
                            "15: 80 72 100",  // 5.25
                        }));
}

TEST_F(PlaybackTest, StopRequestSilencesTheDevice)
{
    OutputSong song({{4, 4}});
    song.AddTrack("Piano");
    song.AddNote(0, 0.0, 8.0, 60);
    StartPlayback(*song, m_Device);
    ASSERT_FALSE(PlayStep(*song, 0.1, false, m_Device));
    m_Recording->Clear();

    EXPECT_TRUE(PlayStep(*song, 0.1, true, m_Device));
    EXPECT_FALSE(IsPlaying(*song));
    EXPECT_EQ(m_Recording->Packed(), SilenceSequence());
    EXPECT_TRUE(m_Log.Has("jest stop"));
    // Stopped: later steps move nothing and send nothing.
    EXPECT_FALSE(PlayStep(*song, 1.0, false, m_Device));
    EXPECT_EQ(m_Recording->Packed().size(), SilenceSequence().size());
}

TEST_F(PlaybackTest, SongsThatCannotPlayDoNotStart)
{
    {
        OutputSong empty({});
        StartPlayback(*empty, m_Device);
        EXPECT_FALSE(IsPlaying(*empty));
        EXPECT_FALSE(PlayStep(*empty, 1.0, false, m_Device));
    }
    for (double factor : {0.005, 0.0, -2.0}) {
        RecordingFrontEnd frontEnd;
        OutputSong song({{2, 4}, {2, 4, factor}});
        StartPlayback(*song, m_Device);
        EXPECT_FALSE(IsPlaying(*song)) << factor;
        ASSERT_EQ(frontEnd.Boxes().size(), 1u);
        EXPECT_EQ(frontEnd.Boxes()[0].caption, "Error");
        EXPECT_EQ(frontEnd.Boxes()[0].text.rfind("Part 2 plays at", 0), 0u) << frontEnd.Boxes()[0].text;
    }
}

TEST_F(PlaybackTest, TracksBeyondSixteenChannelsAreLeftOut)
{
    OutputSong song({{4, 4}});
    for (int i = 0; i < 16; ++i) {
        song.AddTrack(std::string("T").append(std::to_string(i)));
        song.AddNote(i, 0.0, 1.0, 60);
    }
    StartPlayback(*song, m_Device);
    ASSERT_FALSE(PlayStep(*song, 0.25, false, m_Device));
    // 15 tracks of set-up (3 messages each) and one note on each; nothing for channel 16.
    const auto sent = m_Recording->Packed();
    EXPECT_EQ(sent.size(), 15u * 4u);
    // Channel 16 OR-ed into a status byte would come out as channel 0 (or as
    // channel pressure, for the program change): only track 0's four are there.
    int channelZero = 0;
    for (uint32_t m : sent) {
        channelZero += (MessageStatus(m) & 0x0F) == 0;
        EXPECT_NE(MessageStatus(m) & 0xF0, 0xD0);
    }
    EXPECT_EQ(channelZero, 4);
    EXPECT_TRUE(m_Log.Contains("Track 15 <T15> needs MIDI channel 17 of only 16"));
}

TEST_F(PlaybackTest, PartWithoutBarsTakesNoTime)
{
    OutputSong song({{1, 4}, {0, 4}, {1, 3}});
    StartPlayback(*song, m_Device);
    const int steps = PlayToEnd(*song, 0.5);
    // Lead-in and one bar of 4, then straight to the last part: one bar of 3 and two closing bars.
    EXPECT_EQ(steps, 8 + 9 + 1);
    const auto positions = m_FrontEnd.Positions();
    ASSERT_EQ(positions.size(), 17u);
    EXPECT_EQ(positions[8], "03:01:01");
}
