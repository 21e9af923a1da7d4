// What the shipped arrangements do to the song as a whole: they keep a song
// that an extreme tempo would make endless (or over in a flash) within
// bounds without touching the proportions of its parts, do so only once,
// and broaden the last two bars with a ritardando.
#include "music/LibraryApp.h"

#include "model/Part.h"
#include "model/Song.h"
#include "pipeline/Project.h"

#include <gtest/gtest.h>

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
