// Script edits followed while the song plays on the playback thread: a save of
// a script the song uses is heard from the next bar line with the position
// going on, no note is left sounding or struck twice across the hand-over, a
// save that does not build leaves the old music playing, and a new structure
// plays from the part's start or stops cleanly. ThreadSanitizer runs these
// (make check-tsan).
#include "pipeline/PipelineTestApp.h"

#include "catalogue/ScriptCategory.h"
#include "model/Timeline.h"
#include "output/MidiMessage.h"
#include "output/RecordingBackend.h"
#include "support/SharedRecording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace pipeline_test;
using Clock = std::chrono::steady_clock;

class FollowFrontEnd : public testing_support::RecordingFrontEnd {
public:
    void ScriptEditFollowed(const FollowReport& report) override { m_Reports.push_back(report); }
    std::vector<FollowReport> m_Reports;
};

// Rewrites a script file with a last-write time later than any before it, and puts
// the first text back (later still) when it goes.
class ScriptEdit {
public:
    explicit ScriptEdit(const ScriptEntry& entry) : m_Path(entry.m_Path), m_Original(testing_support::ReadFile(m_Path))
    {
    }
    ~ScriptEdit() { Write(m_Original); }
    void Write(const std::string& text)
    {
        testing_support::WriteFile(m_Path, text);
        static int step = 0;
        std::filesystem::last_write_time(
            m_Path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(100 + ++step));
    }

private:
    std::string m_Path;
    std::string m_Original;
};

class FollowScriptEdits : public ::testing::Test {
protected:
    // The fixture song at a brisk tempo, playing on a recording, with edits followed.
    void PlaySong(int seed, int tempo)
    {
        m_Project = NewCurrentProject("abacus", seed, "band", seed + 1);
        m_Project->m_Song->m_Tempo = tempo;
        App& app = App::Instance();
        std::string error;
        ASSERT_TRUE(app.SelectMidiDevice(1, std::make_unique<testing_support::SharedRecording>(m_Recording), error))
            << error;
        app.SetFollowScriptEdits(true);
        ASSERT_TRUE(app.UpdateSong());
        ASSERT_TRUE(app.PlayCurrentSong());
        m_Timeline = Timeline(*m_Project->m_Song);
    }

    void TearDown() override
    {
        App::Instance().Stop();
        App::Instance().SetFollowScriptEdits(false);
    }

    // Polls as a front end does (every few milliseconds) while sampling the position,
    // until `done` or `seconds` passed; answers whether `done` came.
    bool PollUntil(const std::function<bool()>& done, double seconds = 10.0)
    {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            App::Instance().PollScriptEdits();
            m_Positions.push_back(App::Instance().CurrentPlayPosition());
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return false;
    }

    bool Reported(FollowOutcome outcome) const
    {
        for (const FollowReport& r : m_FrontEnd.m_Reports)
            if (r.m_Outcome == outcome)
                return true;
        return false;
    }

    // The bar of the song a position lies in, counted from the lead-in bar (0).
    int64_t SongBar(int part, int bar) const
    {
        if (part < 0)
            return 0;
        return m_Timeline.PartStartBar(part) + (part == 0 ? bar + 1 : bar);
    }

    FollowFrontEnd m_FrontEnd;
    std::shared_ptr<RecordingBackend> m_Recording = std::make_shared<RecordingBackend>(0, "Follow");
    Project* m_Project = nullptr;
    Timeline m_Timeline;
    std::vector<PlayPosition> m_Positions;
};

// The melody a semitone higher: every note the piano plays is another key.
const char* const kOctavesUp = R"(// The melody in the part's scale a semitone up, each note in a random octave.
void Ornament(UniquePart@ u, Part@ p)
{
    for (int i = 0; i < u.GetEvents(); i++)
        p.AddEvent(u.GetEventStart(i), u.GetEventEnd(i), p.ComputePitch(u.GetEventPitch(i)) + 1 + 12 * RndInt(0, 1));
}
)";

const char* const kSnareDrums = R"(// A snare on every bar's first beat.
void Render(RenderPart@ r)
{
    for (int b = r.GetStartBar(); b < r.GetEndBar(); b++)
        r.AddPercNote(CreateTime(b, 0), CreateTime(b, 0.5), 38, 100);
}
)";

}  // namespace

TEST_F(FollowScriptEdits, ASavedScriptIsHeardFromTheNextBarLineWithThePositionGoingOn)
{
    PlaySong(702, 300);
    // Saved on the first beat of a bar of the first part: the regeneration has the rest
    // of the bar (at least two beats, 0.4 s) to be ready for the next bar line.
    ASSERT_TRUE(PollUntil([] {
        const PlayPosition p = App::Instance().CurrentPlayPosition();
        return p.m_Part == 0 && p.m_Bar >= 0 && p.m_Beat == 0;
    }));
    ScriptEntry* drums = Script(Render, "drums");
    ScriptEntry* octaves = Script(Ornamentation, "octaves");
    ASSERT_NE(drums, nullptr);
    ASSERT_NE(octaves, nullptr);
    ScriptEdit drumsEdit(*drums);
    ScriptEdit octavesEdit(*octaves);

    // Two scripts at once: kicks become snares, the piano moves a semitone up.
    const PlayPosition atSave = App::Instance().CurrentPlayPosition();
    const auto saved = Clock::now();
    drumsEdit.Write(kSnareDrums);
    octavesEdit.Write(kOctavesUp);
    ASSERT_TRUE(PollUntil([&] { return Reported(FollowOutcome::Swapped); }));
    ASSERT_TRUE(App::Instance().IsPlaying());
    // Two bars more of the new music, then stop.
    const PlayPosition swappedAt = App::Instance().CurrentPlayPosition();
    PollUntil([&] {
        const PlayPosition now = App::Instance().CurrentPlayPosition();
        return SongBar(now.m_Part, now.m_Bar) >= SongBar(swappedAt.m_Part, swappedAt.m_Bar) + 2;
    });
    App::Instance().Stop();

    // Waiting, then taken at the bar line after the one the save fell in.
    ASSERT_GE(m_FrontEnd.m_Reports.size(), 2u);
    const FollowReport& waiting = m_FrontEnd.m_Reports[0];
    EXPECT_EQ(waiting.m_Outcome, FollowOutcome::Waiting);
    EXPECT_EQ(waiting.m_Scripts, (std::vector<std::string>{"octaves", "drums"}));
    EXPECT_FALSE(waiting.m_StructureRemade);
    const FollowReport& swapped = m_FrontEnd.m_Reports[1];
    ASSERT_EQ(swapped.m_Outcome, FollowOutcome::Swapped);
    EXPECT_EQ(swapped.m_Scripts, (std::vector<std::string>{"octaves", "drums"}));
    EXPECT_EQ(SongBar(swapped.m_Part, swapped.m_Bar), SongBar(atSave.m_Part, atSave.m_Bar) + 1)
        << "saved at " << atSave.m_Part << ":" << atSave.m_Bar << ", new music from " << swapped.m_Part << ":"
        << swapped.m_Bar;

    // The position went on: the beats never went back nor leapt.
    for (size_t i = 1; i < m_Positions.size(); ++i) {
        ASSERT_GE(m_Positions[i].m_Beats, m_Positions[i - 1].m_Beats) << i;
        ASSERT_LT(m_Positions[i].m_Beats - m_Positions[i - 1].m_Beats, 1.5) << i;
    }

    // The drums: kicks until the hand-over, snares from it on, the first snare within
    // one bar (and what the following took) of the save.
    const auto messages = m_Recording->Messages();
    std::vector<std::pair<Clock::time_point, int>> drumsOn;
    size_t handOver = messages.size();
    for (size_t i = 0; i < messages.size(); ++i) {
        const uint32_t m = messages[i].message;
        if (MessageStatus(m) == 0x99 && MessageData2(m) > 0)
            drumsOn.push_back({messages[i].time, MessageData1(m)});
        if ((MessageStatus(m) & 0xF0) == 0xB0 && MessageData1(m) == 0x40 && handOver == messages.size())
            handOver = i;  // the pedal goes up at the hand-over (these songs use none)
    }
    ASSERT_LT(handOver, messages.size());
    const auto firstSnare = std::find_if(drumsOn.begin(), drumsOn.end(), [](const auto& d) { return d.second == 38; });
    ASSERT_NE(firstSnare, drumsOn.end());
    EXPECT_TRUE(std::all_of(drumsOn.begin(), firstSnare, [](const auto& d) { return d.second == 36; }));
    EXPECT_TRUE(std::all_of(firstSnare, drumsOn.end(), [](const auto& d) { return d.second == 38; }));
    EXPECT_GE(firstSnare->first, messages[handOver].time);
    const double bar =
        m_Timeline.Metrum(std::max(0, atSave.m_Part)) * 60.0 / m_Timeline.PartBpm(std::max(0, atSave.m_Part));
    EXPECT_GT(std::chrono::duration<double>(firstSnare->first - saved).count(), 0.0);
    EXPECT_LT(std::chrono::duration<double>(firstSnare->first - saved).count(), bar + 0.5);

    // No note left on across the hand-over, none struck twice. Every note of the piano
    // and the drums changed, and the bass does not play yet, so nothing sounds on: each
    // key that sounded there is ended by the hand-over's own note offs, which come just
    // before the pedal goes up, in the same step.
    const size_t pedalUp = handOver;
    while (handOver > 0 && (MessageStatus(messages[handOver - 1].message) & 0xF0) == 0x80 &&
           messages[pedalUp].time - messages[handOver - 1].time < std::chrono::microseconds(300))
        --handOver;
    std::map<int, int> sounding;
    std::vector<int> atHandOver;
    for (size_t i = 0; i < messages.size(); ++i) {
        const uint32_t m = messages[i].message;
        if (i == handOver)
            for (const auto& [key, count] : sounding)
                if (count > 0)
                    atHandOver.push_back(key);
        if (MessageStatus(m) == 0xFF && i > handOver)
            break;  // the stop's silence
        const int kind = MessageStatus(m) & 0xF0;
        const int key = (MessageStatus(m) & 0x0F) * 128 + MessageData1(m);
        if (kind == 0x90 && MessageData2(m) > 0)
            EXPECT_EQ(sounding[key]++, 0) << "key " << key << " struck while it sounds";
        else if (kind == 0x80 || kind == 0x90)
            sounding[key] = 0;
    }
    // The piano's note on the bar's last beat ends at the bar line: it still sounds there.
    ASSERT_FALSE(atHandOver.empty()) << "nothing sounded at the hand-over: the check below would hold anyway";
    for (int key : atHandOver) {
        bool ended = false;
        for (size_t i = handOver; i < pedalUp && !ended; ++i)
            ended = (MessageStatus(messages[i].message) & 0x0F) * 128 + MessageData1(messages[i].message) == key;
        EXPECT_TRUE(ended) << "key " << key % 128 << " on channel " << key / 128 << " left sounding at the hand-over";
    }
}

TEST_F(FollowScriptEdits, ASaveThatDoesNotBuildKeepsTheOldMusicPlaying)
{
    PlaySong(710, 300);
    ScriptEntry* drums = Script(Render, "drums");
    ASSERT_NE(drums, nullptr);
    ScriptEdit edit(*drums);
    LogSince log;
    edit.Write("void Render(RenderPart@ r) { this does not build }");
    ASSERT_TRUE(PollUntil([&] { return Reported(FollowOutcome::Kept); }));
    const auto failedAt = Clock::now();
    // The same save is not tried again; the old music plays on, kicks and all.
    ASSERT_FALSE(PollUntil([&] { return m_FrontEnd.m_Reports.size() > 1; }, 1.5));
    EXPECT_TRUE(App::Instance().IsPlaying());
    ASSERT_EQ(m_FrontEnd.m_Reports.size(), 1u);
    EXPECT_EQ(m_FrontEnd.m_Reports[0].m_Reason, "drums does not build");
    EXPECT_EQ(log.Count("MESSAGE FROM SCRIPT ENGINE: Changes detected in script: drums"), 1);
    const auto kinds = m_FrontEnd.MessageKinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), MessageKind::BuildFailure), kinds.end())
        << "the engine's messages went to the message list";
    EXPECT_GE(m_FrontEnd.m_OutputPageShown, 1);
    int kicksAfter = 0;
    for (const RecordedMessage& m : m_Recording->Messages())
        kicksAfter += m.time > failedAt && MessageStatus(m.message) == 0x99 && MessageData1(m.message) == 36;
    EXPECT_GE(kicksAfter, 1);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Follow: new music"), std::string::npos) << line;

    // Mended, the next save is followed again.
    m_FrontEnd.m_Reports.clear();
    edit.Write(kSnareDrums);
    EXPECT_TRUE(PollUntil([&] { return Reported(FollowOutcome::Swapped); }));
}

TEST_F(FollowScriptEdits, ANewStructurePlaysFromThePartStartOrStopsWhereThePartIsGone)
{
    ScriptEntry* structure = Script(Structure, "abacus");
    ASSERT_NE(structure, nullptr);
    const std::string abacus = testing_support::ReadFile(structure->m_Path);
    struct Case {
        const char* name;
        std::string from, to;  // the edit of the structure script
        int playingPart;       // saved while this part plays
        FollowOutcome outcome;
    };
    const Case cases[] = {
        {"every unique part in 5/4: the bars of the part playing changed", "SetMetrum(RndInt(3, 4))", "SetMetrum(5)", 1,
         FollowOutcome::FromPartStart},
        {"one part left: the second is gone", "song.SetParts(3);", "song.SetParts(1);", 1, FollowOutcome::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_FrontEnd.m_Reports.clear();
        m_Positions.clear();
        PlaySong(720, 900);
        // Saved in the part's first bar: its next bar line lies inside the part.
        ASSERT_TRUE(PollUntil([&] {
            const PlayPosition p = App::Instance().CurrentPlayPosition();
            return p.m_Part == c.playingPart && p.m_Bar == 0;
        }));
        std::string text = abacus;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        const int endedBefore = m_FrontEnd.m_PlaybackEnded;
        {
            ScriptEdit edit(*structure);
            edit.Write(text);
            ASSERT_TRUE(PollUntil([&] { return Reported(c.outcome); }));
            ASSERT_GE(m_FrontEnd.m_Reports.size(), 2u);
            EXPECT_EQ(m_FrontEnd.m_Reports[0].m_Outcome, FollowOutcome::Waiting);
            EXPECT_TRUE(m_FrontEnd.m_Reports[0].m_StructureRemade);
            const FollowReport& last = m_FrontEnd.m_Reports.back();
            if (c.outcome == FollowOutcome::Stopped) {
                EXPECT_EQ(last.m_Part, c.playingPart);
                EXPECT_FALSE(App::Instance().IsPlaying());
                EXPECT_EQ(m_FrontEnd.m_PlaybackEnded, endedBefore + 1);
                EXPECT_EQ(m_Project->m_Song->GetParts(), 1);
                const auto sent = m_Recording->Packed();
                const auto silence = testing_support::SilenceSequence();
                ASSERT_GE(sent.size(), silence.size());
                EXPECT_EQ(std::vector<uint32_t>(sent.end() - static_cast<long>(silence.size()), sent.end()), silence);
                EXPECT_TRUE(testing_support::HangingNotes(sent).empty());
            } else {
                // The new music begins at the part's first bar, in 5/4.
                EXPECT_EQ(last.m_Part, c.playingPart);
                EXPECT_EQ(last.m_Bar, 0);
                ASSERT_TRUE(App::Instance().IsPlaying());
                EXPECT_EQ(m_Project->m_Song->GetUniquePart(0)->m_Metrum, 5);
                ASSERT_TRUE(PollUntil([] { return App::Instance().CurrentPlayPosition().m_Beat == 4; }, 3.0))
                    << "a fifth beat in the bar";
            }
            App::Instance().Stop();
        }
        // The first structure back for the next case.
        App::Instance().UpdateSong();
        App::Instance().StopPlaybackThread();
    }
}
