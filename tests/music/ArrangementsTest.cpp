// What the shipped arrangements do to the song as a whole: they keep a song
// that an extreme tempo would make endless (or over in a flash) within
// bounds without touching the proportions of its parts, do so only once,
// and broaden the last two bars with a ritardando.
#include "music/LibraryApp.h"

#include "model/Part.h"
#include "model/ProjectFile.h"
#include "model/Song.h"
#include "pipeline/Project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace music_test;

namespace {

std::vector<double> Factors(const Song& song)
{
    std::vector<double> factors;
    for (const Part* part : song.m_Parts)
        factors.push_back(part->m_TempoFactor);
    return factors;
}

}  // namespace

TEST(Arrangements, KeepTheLengthWithinBoundsAtExtremeTempos)
{
    App& app = LibraryApp();
    struct Case {
        int tempo;
        int minSeconds;
        int maxSeconds;
        bool untouched;
    };
    // This pop form at 30 bpm would last well over ten minutes, at 600 bpm under half a minute;
    // at 120 bpm it needs nothing.
    const Case cases[] = {{30, 400, 480, false}, {120, 20, 480, true}, {600, 20, 60, false}};
    for (int a = 0; a < app.Scripts().Count(Arrangement); ++a) {
        ScriptEntry* arrangement = app.Scripts().At(Arrangement, a);
        for (const Case& c : cases) {
            SCOPED_TRACE(arrangement->m_Name + " at " + std::to_string(c.tempo) + " bpm");
            Project* project = new Project(app.Scripts().At(Structure, 0), 7, arrangement, 3, true);
            Song& song = *project->m_Song;
            const std::vector<double> before = Factors(song);
            song.m_Tempo = c.tempo;
            project->RunScripts(true);
            const std::vector<double> scaled = Factors(song);
            EXPECT_GE(project->LengthSeconds(), c.minSeconds);
            EXPECT_LE(project->LengthSeconds(), c.maxSeconds);
            // One factor for all parts: the slower close stays slower.
            ASSERT_EQ(scaled.size(), before.size());
            if (c.untouched) {
                EXPECT_EQ(scaled, before);
            }
            for (size_t i = 0; i < scaled.size(); ++i)
                EXPECT_NEAR(scaled[i] / before[i], scaled[0] / before[0], 1e-9);
            // Running the arrangement again changes nothing more.
            project->RunScripts(true);
            EXPECT_EQ(Factors(song), scaled);
        }
    }
}

// A project at a song tempo far out of the usual range (a file a fuzzer made: 6,553,599
// bpm) is very short, and the arrangement slows it down; it must not slow it below the
// tempi a project file holds, or the saved project would not load again.
TEST(Arrangements, AtAnExtremeTempoTheSavedProjectLoadsAgain)
{
    App& app = LibraryApp();
    const auto fixture =
        std::filesystem::path(KANTRIX_FIXTURES) / "repro" / "load-crash-605fcc3f6bc5a56f19339aa8df56626afd57586b.ktr";
    testing_support::TempDir dir;
    for (int a = 0; a < app.Scripts().Count(Arrangement); ++a) {
        const ScriptEntry* arrangement = app.Scripts().At(Arrangement, a);
        SCOPED_TRACE(arrangement->m_Name);
        ProjectFile file;
        std::string error;
        ASSERT_TRUE(file.Read(fixture, error)) << error;
        file.m_ArrangementScript = arrangement->m_Name;
        ASSERT_TRUE(file.Write(dir / "input.ktr", error)) << error;
        Project* project = Project::Load((dir / "input.ktr").string(), error);
        ASSERT_NE(project, nullptr) << error;
        for (const Part* part : project->m_Song->m_Parts) {
            const double played = project->m_Song->m_Tempo * part->m_TempoFactor;
            EXPECT_GE(played, ProjectFile::kMinTempo);
            EXPECT_LE(played, ProjectFile::kMaxTempo);
        }
        const std::string once = project->ToFile().Encode();
        ASSERT_TRUE(project->Save((dir / "saved.ktr").string(), error)) << error;
        Project* again = Project::Load((dir / "saved.ktr").string(), error);
        ASSERT_NE(again, nullptr) << error;
        EXPECT_EQ(again->ToFile().Encode(), once);
    }
}

TEST(Arrangements, BroadenTheLastTwoBars)
{
    App& app = LibraryApp();
    for (int a = 0; a < app.Scripts().Count(Arrangement); ++a) {
        ScriptEntry* arrangement = app.Scripts().At(Arrangement, a);
        SCOPED_TRACE(arrangement->m_Name);
        Project* project = new Project(app.Scripts().At(Structure, 0), 11, arrangement, 5, true);
        const Song& song = *project->m_Song;
        ASSERT_FALSE(song.m_TempoMods.empty());
        // Timeline bars: the song's last bar is timeline bar GetBars().
        const int lastBar = song.GetBars();
        double previous = 1.0;
        int previousBar = 0;
        double previousPosition = 0;
        for (const TempoMod& mod : song.m_TempoMods) {
            EXPECT_GE(mod.m_Bar, lastBar - 1);
            EXPECT_LE(mod.m_Bar, lastBar);
            EXPECT_LT(mod.m_Factor, previous);
            EXPECT_TRUE(mod.m_Bar > previousBar || (mod.m_Bar == previousBar && mod.m_Position > previousPosition));
            previous = mod.m_Factor;
            previousBar = mod.m_Bar;
            previousPosition = mod.m_Position;
        }
        EXPECT_GT(previous, 0.5);
    }
}
