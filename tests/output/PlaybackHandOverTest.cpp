// Newer music handed to the playing song (script edits followed): the song is
// changed in place while its copy plays, offered, and taken at the next bar
// line, where what the old music leaves sounding is ended or carried on, and
// playing goes on at the same beat, from the part's start, or stops.
#include "model/Part.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "model/UniquePhrase.h"
#include "output/MidiMessage.h"
#include "output/MidiOutputDevice.h"
#include "output/PlaybackState.h"
#include "output/RecordingBackend.h"
#include "output/SongPlayback.h"

#include "OutputSong.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;
using testing_support::SilenceSequence;

class PlaybackHandOver : public ::testing::Test {
protected:
    // The one playback state may still hold a song of a test before: stopped first.
    PlaybackHandOver() : m_Device(0, MakeBackend())
    {
        StopPlayback(m_Device);
        m_Recording->Clear();
    }
    ~PlaybackHandOver() override
    {
        StopPlayback(m_Device);
        TakeReleasedMusic();
        ReleasePlayedMusic();
    }

    std::unique_ptr<MidiBackend> MakeBackend()
    {
        auto backend = std::make_unique<RecordingBackend>();
        m_Recording = backend.get();
        return backend;
    }

    static double Beats()
    {
        const auto& s = PlaybackState::Instance();
        return s.m_Now.m_Beat + s.m_Now.m_Fraction;
    }

    // One step of `seconds`, its messages kept with the clock after it, the display
    // sampled. False when playback ended.
    bool Step(Song& song, double seconds)
    {
        const size_t before = m_Recording->Packed().size();
        const bool ended = PlayStep(song, seconds, false, m_Device);
        m_FrontEnd.SamplePosition();
        const auto all = m_Recording->Packed();
        for (size_t i = before; i < all.size(); ++i)
            m_Sent.push_back({Beats(), all[i]});
        return !ended;
    }

    // Steps of `seconds` until the clock reaches `beats`. False when playback ended.
    bool PlayUntil(Song& song, double beats, double seconds = 0.05)
    {
        while (Beats() < beats - 1e-9)
            if (!Step(song, seconds))
                return false;
        return true;
    }

    // Steps until the offered music was taken; false when playback ended.
    bool PlayUntilTaken(Song& song, double seconds)
    {
        for (int step = 0; step < 100000 && NewerMusicWaits(); ++step)
            if (!Step(song, seconds))
                return false;
        return !NewerMusicWaits();
    }

    // What was sent from `from` beats on (by the clock after the step that sent it), as text.
    std::vector<std::string> SentFrom(double from, double to = 1e9) const
    {
        std::vector<std::string> out;
        for (const auto& [beats, m] : m_Sent) {
            if (beats < from - 1e-9 || beats > to + 1e-9)
                continue;
            char text[32];
            std::snprintf(text, sizeof text, "%02X %02X %02X", MessageStatus(m), MessageData1(m), MessageData2(m));
            out.push_back(text);
        }
        return out;
    }

    // Per channel and key, note ons less note offs over everything sent; a key struck
    // while it sounds (doubled), or ended while it does not, is named in `faults`.
    std::map<int, int> Sounding(std::vector<std::string>& faults) const
    {
        std::map<int, int> sounding;
        for (const auto& [beats, m] : m_Sent) {
            const int kind = MessageStatus(m) & 0xF0;
            const int key = (MessageStatus(m) & 0x0F) * 128 + MessageData1(m);
            if (kind == 0x90 && sounding[key]++ > 0)
                faults.push_back("doubled " + std::to_string(key) + " at " + std::to_string(beats));
            if (kind == 0x80 && sounding[key]-- <= 0)
                faults.push_back("ended twice " + std::to_string(key) + " at " + std::to_string(beats));
        }
        return sounding;
    }

    LogInTempFolder m_Log;
    RecordingFrontEnd m_FrontEnd;
    RecordingBackend* m_Recording = nullptr;
    MidiOutputDevice m_Device;
    std::vector<std::pair<double, uint32_t>> m_Sent;
};

}  // namespace

TEST_F(PlaybackHandOver, TakenAtTheNextBarLineWherePlayingGoesOnWithTheNewNotes)
{
    // One part of 4 bars in 4/4 at 120 bpm: the lead-in bar is beats 0..4.
    OutputSong song({{4, 4}});
    const int piano = song.AddTrack("Piano");
    song.AddNote(piano, 4.0, 12.0, 60);  // held across the bar line, in both musics
    song.AddNote(piano, 5.0, 9.5, 64);   // sounding at the bar line, gone from the new music
    for (int beat = 4; beat < 16; ++beat)
        song.AddNote(piano, beat, beat + 0.5, 67);
    StartPlayback(*song, m_Device);
    ASSERT_TRUE(PlayUntil(*song, 6.05));  // the first bar of the part, its third beat

    // The song is made again while its copy plays: the copy is what sounds.
    auto& notes = song->m_Tracks[piano].m_Notes;
    notes.clear();
    song.AddNote(piano, 4.0, 12.0, 60);
    song.AddNote(piano, 5.0, 9.5, 65);  // starts before the bar line: never heard
    for (int beat = 4; beat < 16; ++beat)
        song.AddNote(piano, beat, beat + 0.5, 69);
    song->m_Tracks[piano].m_Volume = 90;
    ASSERT_TRUE(OfferNewerMusic(*song));
    EXPECT_TRUE(NewerMusicWaits());

    // Steps of a tenth of a beat: the windows below lie between steps.
    ASSERT_TRUE(PlayUntil(*song, 7.85));
    EXPECT_EQ(SentFrom(6.15, 7.85), (std::vector<std::string>{"80 43 64", "90 43 64", "80 43 64"}))
        << "the old music plays to the bar line";
    ASSERT_TRUE(PlayUntil(*song, 8.15));
    EXPECT_FALSE(NewerMusicWaits());
    EXPECT_EQ(SentFrom(7.85, 8.15), (std::vector<std::string>{
                                        "80 40 64",  // the old music's note that the new one lacks ends
                                        "B0 40 00",  // pedal up
                                        "B0 0B 7F",  // expression full
                                        "C0 00 00",  // the new set-up: volume 90
                                        "B0 0A 40", "B0 07 5A",
                                        "90 45 64",  // the new music from the bar line; key 60 sounds on
                                    }));
    ASSERT_TRUE(PlayUntil(*song, 12.15));
    EXPECT_EQ(SentFrom(11.85, 12.15), (std::vector<std::string>{"80 3C 64", "90 45 64"}))
        << "the held note is ended once, when the new music says";

    // The display went on from 01:01:03 to 01:02:01 without a jump.
    const auto positions = m_FrontEnd.Positions();
    const auto at = std::find(positions.begin(), positions.end(), "01:01:04");
    ASSERT_NE(at, positions.end());
    ASSERT_NE(at + 1, positions.end());
    EXPECT_EQ(*(at + 1), "01:02:01");

    const auto taken = TakeReleasedMusic();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].m_Release, ScoreRelease::Replaced);
    EXPECT_EQ(taken[0].m_Part, 0);
    EXPECT_EQ(taken[0].m_Bar, 2);  // bar 0 of the first part is the lead-in bar
    EXPECT_TRUE(m_Log.Has("Follow: new music from part 1, bar 2"));

    // To the end: every note struck was ended exactly once.
    while (PlayUntil(*song, Beats() + 4.0)) {
    }
    std::vector<std::string> faults;
    for (const auto& [key, count] : Sounding(faults))
        EXPECT_EQ(count, 0) << "key " << key << " left sounding";
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(PlaybackHandOver, ANewerOfferReplacesOneNotTakenYet)
{
    OutputSong song({{2, 4}});
    const int piano = song.AddTrack("Piano");
    StartPlayback(*song, m_Device);
    ASSERT_TRUE(PlayUntil(*song, 5.0));
    song.AddNote(piano, 8.0, 8.5, 70);
    ASSERT_TRUE(OfferNewerMusic(*song));
    song->m_Tracks[piano].m_Notes.clear();
    song.AddNote(piano, 8.0, 8.5, 72);
    ASSERT_TRUE(OfferNewerMusic(*song));
    ASSERT_TRUE(PlayUntil(*song, 8.6));
    const auto sent = SentFrom(8.0, 8.6);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "90 48 64"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "90 46 64"), 0) << "the first offer is never heard";
    EXPECT_EQ(TakeReleasedMusic().size(), 1u);
}

TEST_F(PlaybackHandOver, BarsThatChangedPlayFromThePartStartAndAGonePartStops)
{
    struct Case {
        const char* name;
        double offerAt;                   // beats: while which bar the music is offered
        std::function<void(Song&)> edit;  // the song made again
        ScoreRelease release;
        std::string positionAfter;  // the display after the bar line
        double beatsAfter;          // the clock just after the bar line
    };
    // Parts: {2 bars of 4}, {2 bars of 4}, {2 bars of 3}. Part 2 starts at beat 12
    // (lead-in and two bars), part 3 at beat 20.
    const Case cases[] = {
        {"a later part's bars changed", 5.0, [](Song& s) { s.GetUniquePart(2)->GetUniquePhrase(0)->SetBars(4); },
         ScoreRelease::Replaced, "01:02:01", 8.0},
        {"the playing part's bars changed", 13.0, [](Song& s) { s.GetUniquePart(1)->GetUniquePhrase(0)->SetBars(3); },
         ScoreRelease::ReplacedAtPart, "02:01:01", 12.0},
        {"the playing part's metrum changed", 13.0, [](Song& s) { s.GetUniquePart(1)->SetMetrum(3); },
         ScoreRelease::ReplacedAtPart, "02:01:01", 12.0},
        {"an earlier part grew, the playing part kept its bars", 13.0,
         [](Song& s) { s.GetUniquePart(0)->GetUniquePhrase(0)->SetBars(3); }, ScoreRelease::Replaced, "02:02:01", 20.0},
        {"the playing part is gone", 21.0, [](Song& s) { s.SetParts(2); }, ScoreRelease::Refused, "", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFrontEnd display;
        m_Sent.clear();
        OutputSong song({{2, 4}, {2, 4}, {2, 3}});
        StartPlayback(*song, m_Device);
        ASSERT_TRUE(PlayUntil(*song, c.offerAt));
        c.edit(*song);
        if (c.release == ScoreRelease::Refused) {
            // Parts made again refer to the unique parts anew.
            song->GetPart(0)->SetUniquePart(0);
            song->GetPart(1)->SetUniquePart(1);
        }
        ASSERT_TRUE(OfferNewerMusic(*song));
        const int endedBefore = display.m_PlaybackEnded;
        const bool playing = PlayUntilTaken(*song, 0.005);
        const auto taken = TakeReleasedMusic();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].m_Release, c.release);
        if (c.release == ScoreRelease::Refused) {
            EXPECT_FALSE(playing);
            EXPECT_FALSE(IsPlaying(*song));
            EXPECT_EQ(taken[0].m_Part, 2);
            EXPECT_EQ(display.m_PlaybackEnded, endedBefore + 1);
            const auto all = m_Recording->Packed();
            ASSERT_GE(all.size(), SilenceSequence().size());
            EXPECT_EQ(std::vector<uint32_t>(all.end() - static_cast<long>(SilenceSequence().size()), all.end()),
                      SilenceSequence());
            EXPECT_TRUE(m_Log.Has("Follow: part 3 is not in the new song; playback stopped"));
            continue;
        }
        ASSERT_TRUE(playing);
        display.SamplePosition();
        EXPECT_EQ(display.Positions().back(), c.positionAfter);
        EXPECT_NEAR(Beats(), c.beatsAfter, 0.02);
    }
}

TEST_F(PlaybackHandOver, TheNewMusicsTempoChangesOfThePartApplyFromTheBarLine)
{
    OutputSong song({{4, 4}});
    StartPlayback(*song, m_Device);
    ASSERT_TRUE(PlayUntil(*song, 5.0, 0.01));
    // Half speed from timeline bar 1 (the part's first bar), before the bar line it is taken at.
    song->m_TempoMods = {{1, 0.0, 0.5}};
    ASSERT_TRUE(OfferNewerMusic(*song));
    ASSERT_TRUE(PlayUntil(*song, 8.0, 0.01));
    const double before = Beats();
    for (int i = 0; i < 100; ++i)
        ASSERT_FALSE(PlayStep(*song, 0.01, false, m_Device));
    EXPECT_NEAR(Beats() - before, 1.0, 0.03) << "one second at 120 bpm halved: one beat";
}

TEST_F(PlaybackHandOver, NothingIsOfferedToASongThatDoesNotPlay)
{
    OutputSong song({{2, 4}});
    EXPECT_FALSE(OfferNewerMusic(*song));
    EXPECT_FALSE(NewerMusicWaits());
    StartPlayback(*song, m_Device);
    OutputSong other({{2, 4}});
    EXPECT_FALSE(OfferNewerMusic(*other));
    ASSERT_TRUE(OfferNewerMusic(*song));
    // A new start drops what the song before it never took.
    StartPlayback(*song, m_Device);
    EXPECT_FALSE(NewerMusicWaits());
}
