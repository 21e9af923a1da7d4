// The shipped render scripts declare their runs independent, so a large song's
// render parts are made on several threads. They must all be taken over (none
// may throw or reach for the shared song), and the song must be the one the
// parts give one after another on one thread, note for note.
#include "music/LibraryApp.h"

#include "catalogue/ScriptEntry.h"
#include "model/RenderEvent.h"
#include "model/RenderPart.h"
#include "model/Song.h"
#include "model/Track.h"
#include "pipeline/Project.h"
#include "pipeline/StageWorkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace music_test;

namespace {

std::string NotesOf(const Song& song)
{
    std::string text;
    for (const Track& track : song.m_Tracks) {
        text += track.m_Name + ":";
        for (const Note& n : track.m_Notes)
            text += " " + std::to_string(n.pitch) + "/" + std::to_string(n.velocity) + "@" +
                    std::to_string(n.start.m_Bar) + ":" + std::to_string(n.start.m_Pos) + "-" +
                    std::to_string(n.end.m_Bar) + ":" + std::to_string(n.end.m_Pos);
        text += "\n";
    }
    return text;
}

}  // namespace

TEST(RenderOnWorkers, ShippedRenderScriptsGiveTheSameSongOnManyThreads)
{
    App& app = LibraryApp();
    for (int a = 0; a < app.Scripts().Count(Arrangement); ++a) {
        ScriptEntry* arrangement = app.Scripts().At(Arrangement, a);
        SCOPED_TRACE(arrangement->m_Name);
        SetStageWorkers(1);
        ScriptEntry* structure = app.Scripts().At(Structure, a % app.Scripts().Count(Structure));
        Project* project = new Project(structure, 5 + a, arrangement, 6 + a, true);
        Song& song = *project->m_Song;
        const std::string one = NotesOf(song);
        size_t withScript = 0;
        for (const RenderPart* part : song.m_RenderParts)
            withScript += part->GetRenderEvent() && part->GetRenderEvent()->m_Script;

        SetStageWorkers(4);
        SetStageWorkersFrom(1);
        project->RunScripts(true);
        const StageWorkersReport report = LastStageWorkersReport(WorkerStage::Render);
        SetStageWorkers(0);
        SetStageWorkersFrom(200);
        EXPECT_EQ(report.m_Threads, 4);
        EXPECT_EQ(report.m_TakenOver, withScript);
        EXPECT_EQ(report.m_MadeAgain, 0u);
        EXPECT_EQ(NotesOf(song), one);
    }
}
