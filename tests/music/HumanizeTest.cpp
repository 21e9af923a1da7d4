// The "humanize" parameter of the shipped lead: the same render script from
// the same seed, strict and fully humanized, side by side (the fixture
// arrangement tests/fixtures/music/Humanize Probe.as, loaded for this test
// only so the rotation of the other checks stays the shipped library).
#include "music/LibraryApp.h"

#include "model/Song.h"
#include "pipeline/Project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace music_test;

namespace {

// The probe arrangement in the catalogue while the object lives.
class ProbeArrangement {
public:
    ProbeArrangement()
    {
        App& app = LibraryApp();
        const auto file = std::filesystem::path(KANTRIX_FIXTURES) / "music" / "Humanize Probe.as";
        if (app.LoadScript(Arrangement, file))
            m_Entry = app.Scripts().At(Arrangement, app.Scripts().Count(Arrangement) - 1);
    }
    ~ProbeArrangement()
    {
        if (m_Entry)
            LibraryApp().Scripts().RemoveScript(m_Entry);
    }
    ScriptEntry* Entry() const { return m_Entry; }

private:
    ScriptEntry* m_Entry = nullptr;
};

double Beat(const Time& t) { return t.m_Bar + t.m_Pos; }

}  // namespace

TEST(Humanize, VariesVelocityAndTimingFromTheSeed)
{
    ProbeArrangement probe;
    ASSERT_NE(probe.Entry(), nullptr);
    App& app = LibraryApp();
    Project* project = new Project(app.Scripts().At(Structure, 0), 4242, probe.Entry(), 1, true);
    ASSERT_EQ(project->m_Song->m_Tracks.size(), 2u);
    const std::vector<Note> strict = project->m_Song->m_Tracks[0].m_Notes;
    const std::vector<Note> human = project->m_Song->m_Tracks[1].m_Notes;
    ASSERT_EQ(strict.size(), human.size());
    ASSERT_GT(strict.size(), 50u);

    std::set<int> velocityChanges;
    int late = 0;
    for (size_t i = 0; i < strict.size(); ++i) {
        const double delay = Beat(human[i].start) - Beat(strict[i].start);
        // Late by at most 0.03 beats, never early, the length kept.
        EXPECT_GE(delay, 0.0);
        EXPECT_LE(delay, 0.03 + 1e-9);
        EXPECT_NEAR(Beat(human[i].end) - Beat(human[i].start), Beat(strict[i].end) - Beat(strict[i].start), 1e-6);
        EXPECT_EQ(human[i].pitch, strict[i].pitch);
        late += delay > 0.002;
        const int change = human[i].velocity - strict[i].velocity;
        EXPECT_LE(std::abs(change), 12);
        velocityChanges.insert(change);
    }
    EXPECT_GT(late, static_cast<int>(strict.size()) / 2);
    EXPECT_GE(velocityChanges.size(), 10u);

    // The strict rendering keeps the melody's grid: on-beat notes start on the beat.
    int onGrid = 0;
    for (const Note& n : strict)
        onGrid += n.start.m_Pos == 0.0 || n.start.m_Pos == 0.5;
    EXPECT_GT(onGrid, static_cast<int>(strict.size()) * 3 / 4);

    // Seeded: the same project humanizes the same way again.
    Project* again = new Project(app.Scripts().At(Structure, 0), 4242, probe.Entry(), 1, true);
    const auto& repeated = again->m_Song->m_Tracks[1].m_Notes;
    ASSERT_EQ(repeated.size(), human.size());
    for (size_t i = 0; i < human.size(); ++i) {
        EXPECT_EQ(Beat(repeated[i].start), Beat(human[i].start));
        EXPECT_EQ(repeated[i].velocity, human[i].velocity);
    }
    // Leave a project of the shipped library current before the probe goes.
    new Project(app.Scripts().At(Structure, 0), 1, app.Scripts().At(Arrangement, 0), 1, true);
}
