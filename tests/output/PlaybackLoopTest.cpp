#include "output/PlayPosition.h"
#include "output/PlaybackLoop.h"

#include "model/Song.h"
#include "output/MidiMessage.h"
#include "output/MidiOutputDevice.h"
#include "output/PlaybackSignal.h"
#include "output/Player.h"
#include "output/RecordingBackend.h"
#include "output/SongPlayback.h"

#include "OutputSong.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using testing_support::LogInTempFolder;

namespace {

std::atomic<Song*> g_Song{nullptr};
Song* TestSong() { return g_Song.load(); }

// The lines of the loop's own life cycle and of playback's end, in order.
std::vector<std::string> LoopLines(const LogInTempFolder& log)
{
    static const std::vector<std::string> wanted = {"Timer Created using PerformanceCounter",
                                                    "thread proc",
                                                    "jest stop",
                                                    "End of playback...",
                                                    "ending thread proc",
                                                    "Timer Destroyed Successfully"};
    std::vector<std::string> lines;
    for (const auto& line : log.Lines())
        if (std::find(wanted.begin(), wanted.end(), line) != wanted.end())
            lines.push_back(line);
    return lines;
}

class PlaybackLoopTest : public ::testing::Test {
protected:
    PlaybackLoopTest() : m_Device(0, MakeBackend()) {}
    ~PlaybackLoopTest() override { g_Song = nullptr; }

    std::unique_ptr<MidiBackend> MakeBackend()
    {
        auto backend = std::make_unique<RecordingBackend>(1000);
        m_Recording = backend.get();
        return backend;
    }

    LogInTempFolder m_Log;
    RecordingBackend* m_Recording = nullptr;
    MidiOutputDevice m_Device;
    PlaybackSignal m_Signal;
};

}  // namespace

TEST_F(PlaybackLoopTest, PlaysTheSongInRealTimeToItsEnd)
{
    // 12 beats at 3000 bpm: a quarter of a second.
    OutputSong song({{1, 4}}, 3000);
    song.AddTrack("Piano");
    for (int beat = 4; beat < 8; ++beat)
        song.AddNote(0, beat, beat + 0.5, 60 + beat);
    g_Song = song.get();
    StartPlayback(*song, m_Device);
    m_Recording->Clear();

    EXPECT_EQ(RunPlaybackLoop(TestSong, m_Signal, m_Device), 0);
    EXPECT_FALSE(IsPlaying(*song));
    EXPECT_EQ(LoopLines(m_Log),
              (std::vector<std::string>{"Timer Created using PerformanceCounter", "thread proc", "End of playback...",
                                        "ending thread proc", "Timer Destroyed Successfully"}));
    // Every note on and its note off, in time order, then the silence sequence.
    const auto messages = m_Recording->Messages();
    ASSERT_EQ(messages.size(), 8u + 18u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MessageStatus(messages[2 * i].message), 0x90);
        EXPECT_EQ(MessageStatus(messages[2 * i + 1].message), 0x80);
        EXPECT_EQ(MessageData1(messages[2 * i].message), 64 + i);
    }
    for (size_t i = 1; i < messages.size(); ++i)
        EXPECT_LE(messages[i - 1].time, messages[i].time);
}

TEST_F(PlaybackLoopTest, StopRequestEndsTheLoop)
{
    OutputSong song({{100, 4}});
    g_Song = song.get();
    StartPlayback(*song, m_Device);
    std::thread loop([&] { RunPlaybackLoop(TestSong, m_Signal, m_Device); });
    while (!m_Log.Has("thread proc"))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_Signal.RequestStop();
    loop.join();
    EXPECT_FALSE(IsPlaying(*song));
    EXPECT_EQ(LoopLines(m_Log),
              (std::vector<std::string>{"Timer Created using PerformanceCounter", "thread proc", "jest stop",
                                        "ending thread proc", "Timer Destroyed Successfully"}));
}

TEST_F(PlaybackLoopTest, StopRaisedDuringAStepStillSilencesTheDevice)
{
    OutputSong song({{100, 4}}, 3000);
    song.AddTrack("Piano");
    song.AddNote(0, 0.0, 400.0, 60);  // sounding when the request comes
    g_Song = song.get();
    StartPlayback(*song, m_Device);
    m_Recording->Clear();
    // Raises the stop request while the loop runs (as the user interface may at any
    // moment): as soon as the mailbox shows the first whole beat.
    std::atomic<bool> ended{false};
    std::thread watcher([&] {
        while (!ended && PlayPositionMailbox::Instance().Read().m_Beats < 1.0)
            std::this_thread::yield();
        m_Signal.RequestStop();
    });

    EXPECT_EQ(RunPlaybackLoop(TestSong, m_Signal, m_Device), 0);
    ended = true;
    watcher.join();
    EXPECT_FALSE(IsPlaying(*song));
    EXPECT_EQ(LoopLines(m_Log),
              (std::vector<std::string>{"Timer Created using PerformanceCounter", "thread proc", "jest stop",
                                        "ending thread proc", "Timer Destroyed Successfully"}));
    // The note on, then the reset, all notes off on every channel, the reset.
    const auto sent = m_Recording->Packed();
    ASSERT_EQ(sent.size(), 1u + 18u);
    EXPECT_EQ(MessageStatus(sent[0]), 0x90);
    EXPECT_EQ(sent[1], 0xFFu);
    EXPECT_EQ(sent[18], 0xFFu);
    for (uint32_t channel = 0; channel < 16; ++channel)
        EXPECT_EQ(sent[2 + channel], 0xB0 + channel + (0x7Bu << 8)) << channel;
}

TEST_F(PlaybackLoopTest, EndsAtOnceWithoutASong)
{
    g_Song = nullptr;
    EXPECT_EQ(RunPlaybackLoop(TestSong, m_Signal, m_Device), 0);
    EXPECT_EQ(LoopLines(m_Log), (std::vector<std::string>{"Timer Created using PerformanceCounter", "thread proc",
                                                          "ending thread proc", "Timer Destroyed Successfully"}));
}

TEST_F(PlaybackLoopTest, AStopRequestedBeforeTheLoopStartsEndsItAtItsFirstStep)
{
    // The thread's owner lowers the request before it starts a thread; one raised
    // after that is never lost, however early it comes.
    OutputSong song({{100, 4}});
    g_Song = song.get();
    m_Signal.RequestStop();
    EXPECT_EQ(RunPlaybackLoop(TestSong, m_Signal, m_Device), 0);
    EXPECT_EQ(LoopLines(m_Log),
              (std::vector<std::string>{"Timer Created using PerformanceCounter", "thread proc", "jest stop",
                                        "ending thread proc", "Timer Destroyed Successfully"}));
}

namespace {

// The player's thread on a recording device, playing the test's song.
class PlayerTest : public PlaybackLoopTest {
protected:
    PlayerTest() : m_Player(TestSong)
    {
        auto backend = std::make_unique<RecordingBackend>(1000);
        m_PlayerRecording = backend.get();
        m_Player.ReplaceDevice(0, std::make_unique<MidiOutputDevice>(0, std::move(backend)));
    }

    Player m_Player;
    RecordingBackend* m_PlayerRecording = nullptr;
};

bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace

TEST_F(PlayerTest, AStopRightAfterTheStartIsNotLost)
{
    // Begin, then at once End, as a song update does when it follows another: End
    // returns however early the request comes, also before the loop's first step.
    OutputSong song({{100, 4}});
    g_Song = song.get();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(m_Player.BeginThread());
        m_Player.EndThread();
    }
    EXPECT_FALSE(m_Player.IsThreadRunning());
}

TEST_F(PlayerTest, TheIdleThreadWakesForASongAndForTheEnd)
{
    // The idle thread waits without stepping; a song started on it plays to its end
    // (the thread then returns by itself), and an idle thread ends at once when asked.
    OutputSong song({{1, 4}}, 3000);
    song.AddTrack("Piano");
    song.AddNote(0, 4.0, 4.5, 64);
    g_Song = song.get();
    ASSERT_TRUE(m_Player.BeginThread());
    ASSERT_TRUE(WaitFor([&] { return m_Log.Has("thread proc"); }));
    m_PlayerRecording->Clear();
    ASSERT_TRUE(m_Player.Start(*song));
    EXPECT_TRUE(WaitFor([&] { return !m_Player.IsThreadRunning(); }));
    EXPECT_FALSE(m_Player.IsPlaying());
    const auto sent = m_PlayerRecording->Packed();
    ASSERT_GE(sent.size(), 2u + 18u);  // the set-up, the note on and off, the silencing
    EXPECT_EQ(sent[sent.size() - 1], 0xFFu);

    ASSERT_TRUE(m_Player.BeginThread());
    ASSERT_TRUE(WaitFor([&] {
        const auto lines = m_Log.Lines();
        return std::count(lines.begin(), lines.end(), "thread proc") == 2;
    }));
    m_Player.EndThread();
    EXPECT_FALSE(m_Player.IsThreadRunning());
    EXPECT_EQ(LoopLines(m_Log),
              (std::vector<std::string>{"Timer Created using PerformanceCounter", "thread proc", "End of playback...",
                                        "ending thread proc", "Timer Destroyed Successfully",
                                        "Timer Created using PerformanceCounter", "thread proc", "jest stop",
                                        "ending thread proc", "Timer Destroyed Successfully"}));
}

TEST(PlaybackSignal, AWaitEndsAtAWakeOrAStopAndTellsTheTimeSinceTheWake)
{
    PlaybackSignal signal;
    std::atomic<bool> playing{true};
    EXPECT_FALSE(signal.WaitWhileIdle([&] { return playing.load(); }));  // nothing to wait for

    // A song started: the loop learns how long ago, however late it runs again.
    playing = false;
    std::optional<double> waited;
    std::thread loop([&] { waited = signal.WaitWhileIdle([&] { return playing.load(); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    playing = true;
    const auto woken = std::chrono::steady_clock::now();
    signal.Wake();
    loop.join();
    const double bound = std::chrono::duration<double>(std::chrono::steady_clock::now() - woken).count();
    ASSERT_TRUE(waited.has_value());
    EXPECT_GE(*waited, 0.0);
    EXPECT_LE(*waited, bound);

    // A stop request ends the wait too, and stays raised until it is cleared.
    playing = false;
    waited.reset();
    std::thread stopped([&] { waited = signal.WaitWhileIdle([&] { return playing.load(); }); });
    signal.RequestStop();
    stopped.join();
    EXPECT_TRUE(signal.StopRequested());
    signal.Clear();
    EXPECT_FALSE(signal.StopRequested());
}
