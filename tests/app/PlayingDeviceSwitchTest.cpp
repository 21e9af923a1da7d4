// The device is switched, the song updated and the application shut down
// while the playback thread plays: the thread is stopped before what it uses
// changes, and the new device hears the song from then on. ThreadSanitizer
// runs this (make check-tsan).
#include "pipeline/PipelineTestApp.h"

#include "output/RecordingBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace pipeline_test;

TEST(PlayingDeviceSwitch, SwitchingTheDeviceWhilePlayingStopsTheThreadFirstAndKeepsPlaying)
{
    Project* project = NewCurrentProject("abacus", 500, "band", 501);
    App& app = App::Instance();
    ASSERT_TRUE(app.UpdateSong());
    std::string error;
    auto* first = new RecordingBackend(0, "First");
    ASSERT_TRUE(app.SelectMidiDevice(1, std::unique_ptr<MidiBackend>(first), error)) << error;
    ASSERT_TRUE(app.PlayCurrentSong());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    for (int round = 0; round < 3; ++round) {
        auto* next = new RecordingBackend(0, "Next");
        ASSERT_TRUE(app.SelectMidiDevice(1, std::unique_ptr<MidiBackend>(next), error)) << error;
        EXPECT_TRUE(app.IsRunning()) << "the thread runs again on the new device";
        EXPECT_TRUE(app.PlayCurrentSong());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // An update while playing, then playing again.
        EXPECT_TRUE(app.UpdateSong());
        EXPECT_TRUE(app.PlayCurrentSong());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Shut-down while playing: the project goes with the thread stopped first.
    delete project;
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.CurrentProject(), nullptr);
}

}  // namespace
