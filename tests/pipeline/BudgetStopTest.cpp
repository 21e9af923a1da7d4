// A spent budget may end a run at any step, also in the middle of a call made
// inside another call's argument list (the band arrangement as it was shipped
// computed a parameter of SetParam with a script function; it is kept as a
// fixture, since the library's copy no longer does). Ending the run there must leave
// memory sound: it used to free stack slots that were never made, and later runs
// read garbage (a null read in RenderPart::ComputePitch during loads).
#include "pipeline/PipelineTestApp.h"

#include "script/ScriptRunner.h"

#include <gtest/gtest.h>

namespace {

using namespace pipeline_test;

TEST(BudgetStop, TheBandArrangementCutAtEveryEarlyStepLeavesASoundSong)
{
    App& app = TestApp();
    ScriptEntry* band = app.Scripts().FindScript(Arrangement, "Band Nested Call");
    if (!band || band->m_Name != "Band Nested Call") {
        ASSERT_TRUE(
            app.LoadScript(Arrangement, std::filesystem::path(KANTRIX_FIXTURES) / "repro" / "Band Nested Call.as"));
        band = app.Scripts().At(Arrangement, app.Scripts().Count(Arrangement) - 1);
    }
    ASSERT_EQ(band->m_Name, "Band Nested Call");
    Project* project = NewCurrentProject("abacus", 9, "band", 10);
    project->m_ArrangementScript = band;
    // Chorus parts: the band then computes the counter melody's registers in SetParam's argument list.
    for (Part* part : project->m_Song->m_Parts)
        part->m_ArrHint = 3;
    LogSince log;
    const uint64_t steps = DefaultScriptStepBudget();
    for (uint64_t budget = 1; budget <= 600; ++budget) {
        SetDefaultScriptStepBudget(budget);
        project->RunScripts(true);
    }
    // The cuts went deep into the script.
    EXPECT_TRUE(
        log.Has("MESSAGE FROM SCRIPT ENGINE: Script <Band Nested Call> ran more than 300 steps and was stopped"));
    SetDefaultScriptStepBudget(steps);
    project->RunScripts(true);
    EXPECT_FALSE(project->m_Song->m_RenderEvents.empty());
    EXPECT_FALSE(project->m_Song->m_Tracks.empty());
}

}  // namespace
