// App's control surface as a front end drives it, with the playback thread
// running: device swaps at any moment, Stop, playing again while playing,
// volume, and structure edits during playback through EditSong. Every device
// is a recording, so what reached each one can be checked after App has
// closed and destroyed it.
#include "pipeline/PipelineTestApp.h"

#include "base/ThreadCheck.h"
#include "output/MidiOutputDevice.h"
#include "output/SongPlayback.h"
#include "support/SharedRecording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace {

using testing_support::SilenceSequence;

using namespace pipeline_test;
using testing_support::HangingNotes;
using testing_support::NoteOns;
using testing_support::SharedRecording;

std::vector<uint32_t> SilenceTwice()
{
    auto twice = SilenceSequence();
    const auto once = SilenceSequence();
    twice.insert(twice.end(), once.begin(), once.end());
    return twice;
}

std::vector<uint32_t> Tail(const std::vector<uint32_t>& all, size_t n)
{
    return all.size() < n ? all : std::vector<uint32_t>(all.end() - static_cast<long>(n), all.end());
}

bool WaitFor(const std::function<bool()>& condition, double seconds = 20.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

Time BeatTime(double beats)
{
    const double whole = std::floor(beats);
    return Time{static_cast<int32_t>(whole), beats - whole};
}

class AppControl : public ::testing::Test {
protected:
    AppControl() : m_App(TestApp())
    {
        m_Project = NewCurrentProject("abacus", 700, "band", 701);
        m_Device = UseRecording(1);
    }

    ~AppControl() override
    {
        m_App.Stop();
        std::string error;
        m_App.SetVolume(100);
        m_App.SelectMidiDevice(0, std::make_unique<RecordingBackend>(), error);
    }

    // Device `number` becomes a fresh recording; answers it.
    std::shared_ptr<RecordingBackend> UseRecording(int number)
    {
        auto recording = std::make_shared<RecordingBackend>(4096);
        std::string error;
        EXPECT_TRUE(m_App.SelectMidiDevice(number, std::make_unique<SharedRecording>(recording), error)) << error;
        EXPECT_EQ(error, "");
        return recording;
    }

    // A song that sounds from its first moment to well after the tests stop it: tempo
    // 3000 (a beat every 20 ms) and a track of notes starting every 0.1 beat, each held
    // for a beat, from beat 0 on; a few keys of them are sounding at any moment.
    void MakeDense()
    {
        ASSERT_TRUE(m_App.EditSong([this] {
            Song& song = *m_Project->m_Song;
            song.m_Tempo = 3000;
            song.AddTrack("Dense", 1, 100, 64);
            auto& notes = song.m_Tracks.back().m_Notes;
            for (int k = 0; k < 600; ++k)
                notes.push_back(Note{BeatTime(k * 0.1), BeatTime(k * 0.1 + 1.0), 40 + k % 40, 90});
            return true;
        }));
    }

    App& m_App;
    Project* m_Project = nullptr;
    std::shared_ptr<RecordingBackend> m_Device;
};

TEST_F(AppControl, SwitchingTheDevice200TimesWhilePlayingLeavesNoNoteSounding)
{
    MakeDense();
    m_App.SetVolume(37);
    std::vector<std::shared_ptr<RecordingBackend>> devices{m_Device};
    // At least 200 swaps, and more while too few notes were sent between them: on a
    // loaded machine the playback thread may send little before each swap.
    int noteOnsSoFar = 0;
    for (int i = 0; i < 200 || (noteOnsSoFar <= 100 && i < 2000); ++i) {
        ASSERT_TRUE(m_App.PlayCurrentSong()) << i;
        ASSERT_TRUE(m_App.IsPlaying());
        // The swap comes at any moment: in the lead-in, between notes, while keys sound.
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (i % 12)));
        devices.push_back(UseRecording(1 + i % 3));
        noteOnsSoFar += NoteOns(devices[devices.size() - 2]->Packed());
        ASSERT_FALSE(m_App.IsPlaying()) << i;
        EXPECT_TRUE(m_App.IsRunning()) << i;  // the idle thread is back
        EXPECT_EQ(m_App.MidiDeviceNumber(), 1 + i % 3);
        EXPECT_TRUE(m_App.MidiDeviceOpen());
    }
    m_App.Stop();

    int noteOns = 0;
    for (size_t d = 0; d < devices.size(); ++d) {
        const auto sent = devices[d]->Packed();
        EXPECT_EQ(HangingNotes(sent), std::vector<std::string>{}) << "device " << d;
        noteOns += NoteOns(sent);
        // Each was closed when the next came (the last one is still in use) and got the volume.
        EXPECT_EQ(devices[d]->IsClosed(), d + 1 < devices.size()) << d;
        if (d > 0) {
            EXPECT_EQ(devices[d]->Volumes().front(), MidiOutputDevice::VolumeLevels(37)) << d;
        }
        // A device that played ends with the silencing sequence (the playback thread's, then Stop's).
        if (d + 1 < devices.size()) {
            EXPECT_EQ(Tail(sent, 36), SilenceTwice()) << d;
        }
    }
    // The swaps really came while keys were sounding.
    EXPECT_GT(noteOns, 100);
}

TEST_F(AppControl, SwitchingTheDevice200TimesWhileIdleKeepsTheIdleThread)
{
    ASSERT_TRUE(m_App.UpdateSong());
    ASSERT_TRUE(m_App.IsRunning());
    m_App.SetVolume(250);  // held to 100
    EXPECT_EQ(m_App.Volume(), 100);
    std::vector<std::shared_ptr<RecordingBackend>> devices;
    for (int i = 0; i < 200; ++i) {
        devices.push_back(UseRecording(i % 2));
        ASSERT_TRUE(m_App.IsRunning()) << i;
        ASSERT_FALSE(m_App.IsPlaying());
    }
    for (size_t d = 0; d < devices.size(); ++d) {
        const auto sent = devices[d]->Packed();
        EXPECT_EQ(NoteOns(sent), 0) << d;
        EXPECT_EQ(HangingNotes(sent), std::vector<std::string>{}) << d;
        EXPECT_EQ(devices[d]->Volumes(), std::vector<uint32_t>{MidiOutputDevice::VolumeLevels(100)}) << d;
        EXPECT_EQ(devices[d]->IsClosed(), d + 1 < devices.size()) << d;
    }
    // The last one plays the song.
    MakeDense();
    ASSERT_TRUE(m_App.PlayCurrentSong());
    ASSERT_TRUE(WaitFor([&] { return NoteOns(devices.back()->Packed()) > 0; }));
    m_App.Stop();
    EXPECT_EQ(HangingNotes(devices.back()->Packed()), std::vector<std::string>{});
}

TEST_F(AppControl, ADeviceThatDoesNotOpenPlaysSilentlyUntilAnotherIsChosen)
{
    MakeDense();
    ASSERT_TRUE(m_App.PlayCurrentSong());
    std::string error;
    EXPECT_FALSE(m_App.SelectMidiDevice(5, nullptr, error));
    EXPECT_EQ(error, "Can not open MIDI output device 5");
    EXPECT_EQ(m_App.MidiDeviceNumber(), 5);
    EXPECT_FALSE(m_App.MidiDeviceOpen());
    EXPECT_EQ(HangingNotes(m_Device->Packed()), std::vector<std::string>{});
    EXPECT_TRUE(m_Device->IsClosed());

    // Playing on it works and sends nothing anywhere.
    ASSERT_TRUE(m_App.PlayCurrentSong());
    ASSERT_TRUE(WaitFor([&] { return m_App.CurrentPlayPosition().m_Beats > 2.0; }));
    EXPECT_TRUE(m_App.IsPlaying());

    auto next = UseRecording(2);
    EXPECT_TRUE(m_App.MidiDeviceOpen());
    ASSERT_TRUE(m_App.PlayCurrentSong());
    ASSERT_TRUE(WaitFor([&] { return NoteOns(next->Packed()) > 0; }));
    m_App.Stop();
    EXPECT_EQ(HangingNotes(next->Packed()), std::vector<std::string>{});
}

TEST_F(AppControl, StopEndsTheThreadSilencesTheDeviceAndResetsTheControls)
{
    MakeDense();
    testing_support::RecordingFrontEnd frontEnd;
    LogSince log;
    ASSERT_TRUE(m_App.PlayCurrentSong());
    ASSERT_TRUE(WaitFor([&] { return NoteOns(m_Device->Packed()) > 3; }));
    m_App.Stop();

    EXPECT_FALSE(m_App.IsPlaying());
    EXPECT_FALSE(m_App.IsRunning());
    EXPECT_FALSE(m_App.CurrentPlayPosition().m_Playing);
    EXPECT_GE(frontEnd.m_ResetPlayControls, 1);
    EXPECT_TRUE(log.InOrder({"Playback started: master tempo = 3000", "jest stop", "ending thread proc"}));
    const auto sent = m_Device->Packed();
    EXPECT_EQ(HangingNotes(sent), std::vector<std::string>{});
    EXPECT_EQ(Tail(sent, 36), SilenceTwice());

    // Harmless when nothing plays: the silencing sequence once more, nothing else.
    m_Device->Clear();
    m_App.Stop();
    EXPECT_EQ(m_Device->Packed(), SilenceSequence());
}

TEST_F(AppControl, PlayCurrentSongWhilePlayingStartsAgainFromTheTop)
{
    MakeDense();
    ASSERT_TRUE(m_App.PlayCurrentSong());
    ASSERT_TRUE(WaitFor([&] { return m_App.CurrentPlayPosition().m_Beats > 8.0; }));
    LogSince log;
    ASSERT_TRUE(m_App.PlayCurrentSong());
    EXPECT_LT(m_App.CurrentPlayPosition().m_Beats, 8.0);
    EXPECT_TRUE(m_App.IsPlaying());
    // The first playing ended with the stop sequence before the second one started.
    EXPECT_TRUE(log.InOrder({"jest stop", "ending thread proc", "Playback started: master tempo = 3000"}));
    ASSERT_TRUE(WaitFor([&] { return m_App.CurrentPlayPosition().m_Beats > 2.0; }));
    m_App.Stop();
    EXPECT_EQ(HangingNotes(m_Device->Packed()), std::vector<std::string>{});
}

TEST_F(AppControl, VolumeReachesThePlayingDeviceAndTheNextOne)
{
    MakeDense();
    ASSERT_TRUE(m_App.PlayCurrentSong());
    for (int percent : {-3, 0, 55})
        m_App.SetVolume(percent);
    EXPECT_EQ(m_App.Volume(), 55);
    EXPECT_TRUE(m_App.IsPlaying());  // the volume does not stop playback
    EXPECT_EQ(Tail(m_Device->Volumes(), 3), (std::vector<uint32_t>{0, 0, MidiOutputDevice::VolumeLevels(55)}));
    const auto next = UseRecording(3);
    EXPECT_EQ(next->Volumes(), std::vector<uint32_t>{MidiOutputDevice::VolumeLevels(55)});
}

// The Struct page's edits while the song plays: the song stops cleanly, and the
// next UpdateSong regenerates it with the new structure, which then plays.
struct StructureEdit {
    const char* m_Name;
    std::function<bool(Song&)> m_Edit;
    int m_PartsChange;
    int m_UniquePartsChange;
};

class AppStructureEdit : public AppControl, public ::testing::WithParamInterface<StructureEdit> {};

TEST_P(AppStructureEdit, DuringPlaybackStopsCleanlyAndUpdateSongRegenerates)
{
    const StructureEdit& edit = GetParam();
    testing_support::RecordingFrontEnd frontEnd;
    // Fast, so that notes sound soon after the lead-in bar.
    ASSERT_TRUE(m_App.EditSong([this] {
        m_Project->m_Song->m_Tempo = 2400;
        return true;
    }));
    ASSERT_TRUE(m_App.UpdateSong());
    Song& song = *m_Project->m_Song;
    const int parts = song.GetParts();
    const int uniqueParts = song.GetUniqueParts();
    const std::string before = Snapshot(song);
    ASSERT_TRUE(m_App.PlayCurrentSong());
    ASSERT_TRUE(WaitFor([&] { return NoteOns(m_Device->Packed()) > 0; }));

    ASSERT_TRUE(m_App.EditSong([&] { return edit.m_Edit(song); }));
    EXPECT_FALSE(m_App.IsPlaying());
    EXPECT_FALSE(m_App.IsRunning());
    EXPECT_EQ(HangingNotes(m_Device->Packed()), std::vector<std::string>{});
    EXPECT_EQ(Tail(m_Device->Packed(), 18), SilenceSequence());
    EXPECT_EQ(song.GetParts(), parts + edit.m_PartsChange);
    EXPECT_EQ(song.GetUniqueParts(), uniqueParts + edit.m_UniquePartsChange);

    const int regeneratedBefore = frontEnd.m_SongRegenerated;
    ASSERT_TRUE(m_App.UpdateSong());
    EXPECT_EQ(frontEnd.m_SongRegenerated, regeneratedBefore + 1);
    EXPECT_TRUE(m_App.IsRunning());
    EXPECT_EQ(song.m_Tempo, 2400);
    EXPECT_NE(Snapshot(song), before);
    // Every part has its ornamented events again, and every track note lies within the song.
    for (int p = 0; p < song.GetParts(); ++p)
        EXPECT_FALSE(song.m_Parts[p]->m_Events.empty()) << edit.m_Name << " part " << p;
    int beats = 0;
    for (int p = 0; p < song.GetParts(); ++p)
        beats += song.PartMetrum(p) * (song.PartBars(p) + (p == 0) + 2 * (p == song.GetParts() - 1));
    for (const Track& track : song.m_Tracks)
        for (const Note& note : track.m_Notes)
            EXPECT_LE(note.end.m_Bar + note.end.m_Pos, beats + 1e-9) << edit.m_Name << " " << track.m_Name;

    m_Device->Clear();
    ASSERT_TRUE(m_App.PlayCurrentSong());
    ASSERT_TRUE(WaitFor([&] { return NoteOns(m_Device->Packed()) > 0; }));
    m_App.Stop();
    EXPECT_EQ(HangingNotes(m_Device->Packed()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Edits, AppStructureEdit,
    ::testing::Values(StructureEdit{"RemovePart", [](Song& s) { return s.RemovePart(1); }, -1, 0},
                      StructureEdit{"DuplicatePart", [](Song& s) { return s.DuplicatePart(0); }, 1, 0},
                      StructureEdit{"AddUniquePart",
                                    [](Song& s) {
                                        // A new unique part, and a new last part that plays it.
                                        if (!s.AddUniquePart() || !s.DuplicatePart(s.GetParts() - 1))
                                            return false;
                                        s.GetPart(s.GetParts() - 1)->SetUniquePart(s.GetUniqueParts() - 1);
                                        return true;
                                    },
                                    1, 1},
                      StructureEdit{"TempoFactor",
                                    [](Song& s) {
                                        s.GetPart(0)->SetTempoMod(2.0);
                                        return true;
                                    },
                                    0, 0}),
    [](const ::testing::TestParamInfo<StructureEdit>& info) { return std::string(info.param.m_Name); });

TEST_F(AppControl, AnEmptyEditChangesNothingButStopsPlayback)
{
    MakeDense();
    ASSERT_TRUE(m_App.PlayCurrentSong());
    EXPECT_FALSE(m_App.EditSong({}));
    EXPECT_FALSE(m_App.IsPlaying());
    EXPECT_TRUE(m_App.EditSong([] { return true; }));
}

// In debug builds a control-surface call from another thread stops the program
// with a line naming it; release builds compile the check away.
TEST(AppControlThreads, CallsFromAnotherThreadFailInDebugBuilds)
{
    App& app = TestApp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH(std::thread([&app] { app.SetVolume(app.Volume()); }).join(),
                       "SetVolume .*is for the UI thread only, called from another thread");
    EXPECT_TRUE(OnUiThread());
    bool elsewhere = true;
    std::thread([&elsewhere] { elsewhere = OnUiThread(); }).join();
    EXPECT_FALSE(elsewhere);
}

}  // namespace

namespace {

bool LogHasDeviceLine()
{
    const std::string log = testing_support::ReadFile(Log::Instance().Path());
    return log.find("MidiOutputDevice -> ") != std::string::npos;
}

}  // namespace

// Not an AppControl test: that fixture chooses a recording device first.
TEST(AppDevice, TheFirstPlayOpensDeviceZeroAndTheThreadPlaysOnIt)
{
    App& app = TestApp();
    Project* project = NewCurrentProject("abacus", 710, "band", 711);
    ASSERT_TRUE(app.UpdateSong());
    EXPECT_FALSE(app.MidiDeviceOpen());
    EXPECT_FALSE(LogHasDeviceLine());
    ASSERT_TRUE(app.IsRunning());  // idle, without a device

    ASSERT_TRUE(app.PlayCurrentSong());
    EXPECT_TRUE(LogHasDeviceLine());  // opened, or said why not
    EXPECT_TRUE(IsPlaying(*project->m_Song));
    EXPECT_TRUE(WaitFor([&] { return app.CurrentPlayPosition().m_Beats > 0.0; }));
    app.Stop();
    EXPECT_FALSE(IsPlaying(*project->m_Song));
}
