// The audio of the demo song and of ten more songs of the library, exported as
// the tools export it, read back from the file and measured again: each sits at
// the loudness target with its true peak under the ceiling.
#include "LibraryApp.h"

#include "model/Song.h"
#include "output/Loudness.h"
#include "output/SongAudioExport.h"
#include "output/SoundFont.h"
#include "pipeline/Project.h"
#include "support/AudioFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(RenderedLoudness, TheDemoAndTenMoreSongsMeetTheTargetInTheirFiles)
{
    if (!FindSoundFont())
        GTEST_SKIP() << "no General MIDI soundfont";
    App& app = music_test::LibraryApp();
    testing_support::TempDir dir;
    // The demo's song (the first scripts, seeds 1 and 1), then ten from a fixed generator.
    struct Choice {
        int structure, structureSeed, arrangement, arrangementSeed;
    };
    std::vector<Choice> songs{{0, 1, 0, 1}};
    std::mt19937 draw(2024);
    for (int k = 0; k < 10; ++k)
        songs.push_back({int(draw() % app.Scripts().Count(Structure)), int(draw() % 30000),
                         int(draw() % app.Scripts().Count(Arrangement)), int(draw() % 30000)});
    for (size_t k = 0; k < songs.size(); ++k) {
        const Choice& c = songs[k];
        Project* project = new Project(app.Scripts().At(Structure, c.structure), c.structureSeed,
                                       app.Scripts().At(Arrangement, c.arrangement), c.arrangementSeed, true);
        const std::string what = app.Scripts().At(Structure, c.structure)->m_Name + " / " +
                                 app.Scripts().At(Arrangement, c.arrangement)->m_Name;
        const auto path = dir / ("song" + std::to_string(k) + ".wav");
        ASSERT_TRUE(ExportSongAudio(*project->m_Song, path.string(), AudioExportOptions{})) << what;
        SF_INFO info;
        const std::vector<float> samples = testing_support::ReadAudioSamples(path, info);
        ASSERT_EQ(info.channels, 2) << what;
        const unsigned rate = static_cast<unsigned>(info.samplerate);
        double lufs = 0, peak = 0;
        std::string error;
        ASSERT_TRUE(Loudness::Measure(samples, rate, lufs, peak, error)) << what << ": " << error;
        EXPECT_NEAR(lufs, -16.0, 1.0) << what;
        // 16-bit rounding may lift a peak held at the ceiling by a hair.
        EXPECT_LE(peak, -0.95) << what;
    }
}

}  // namespace
