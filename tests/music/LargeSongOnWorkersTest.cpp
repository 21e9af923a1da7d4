// A song of a thousand parts, every stage script of the library taken in
// turn, made on sixteen stage workers as a large project is on a large
// machine: every item must be taken over, none made again in order. A shipped script that cannot run on
// a worker at that scale (one that leaves garbage-collected script objects
// behind, which all the workers' runs count together, or that touches
// what it was not given) would make the rest of its stage one after
// another, many times slower, while a small song still came out right.
#include "music/LibraryApp.h"

#include "model/ProjectFile.h"
#include "model/Song.h"
#include "pipeline/Project.h"
#include "pipeline/StageWorkers.h"

#include <gtest/gtest.h>

#include <string>

using namespace music_test;

TEST(LargeSongOnWorkers, EveryItemOfAThousandPartsIsTakenOver)
{
    App& app = LibraryApp();
    const ScriptCatalogue& scripts = app.Scripts();
    auto pick = [&](int category, int i) { return scripts.At(category, i % scripts.Count(category))->m_Name; };
    static const char* const kScales[] = {"major (natural)", "minor (harmonic)", "minor (doric)"};
    for (int a = 0; a < scripts.Count(Arrangement); ++a) {
        SCOPED_TRACE(scripts.At(Arrangement, a)->m_Name);
        ProjectFile file;
        file.m_StructureScript = scripts.At(Structure, 0)->m_Name;
        file.m_ArrangementScript = scripts.At(Arrangement, a)->m_Name;
        file.m_ArrangementSeed = 7;
        file.m_Tempo = 120;
        constexpr int kParts = 1000;
        for (int i = 0; i < kParts; ++i) {
            ProjectFile::UniquePartRecord u;
            u.m_Metrum = 3 + i % 2;
            u.m_HarmonySeed = 1000 + i;
            u.m_MelodySeed = 2000 + i;
            u.m_StructureSeed = 3000 + i;
            u.m_OrnamentationSeed = 4000 + i;
            u.m_RhythmSeed = 5000 + i;
            u.m_StructureScript = pick(InnerStructure, i);
            u.m_RhythmScript = pick(Rhythm, i);
            u.m_HarmonyScript = pick(Harmony, i);
            u.m_MelodyScript = pick(Melody, i);
            u.m_OrnamentationScript = pick(Ornamentation, i);
            file.m_UniqueParts.push_back(u);
            // Every section twice: the second time a return, phrased anew.
            ProjectFile::PartRecord p;
            p.m_UniquePart = i / 2;
            p.m_ArrHint = 1 + i % 3;
            p.m_Transpose = (i / 2) % 12;
            p.m_Scale = kScales[(i / 2) % 3];
            file.m_Parts.push_back(p);
        }
        const auto path = ProgramFolderCopy() / "thousand.ktr";
        std::string error;
        ASSERT_TRUE(file.Write(path, error)) << error;
        SetStageWorkers(16);
        Project* project = Project::Load(path.string(), error);
        SetStageWorkers(0);
        ASSERT_NE(project, nullptr) << error;
        const size_t counts[] = {project->m_Song->m_UniqueParts.size(), project->m_Song->m_Parts.size(),
                                 project->m_Song->m_RenderParts.size()};
        for (int stage = 0; stage < kWorkerStages; ++stage) {
            SCOPED_TRACE(stage);
            const StageWorkersReport report = LastStageWorkersReport(static_cast<WorkerStage>(stage));
            EXPECT_GT(report.m_Threads, 1);
            EXPECT_EQ(report.m_TakenOver, counts[stage]);
            EXPECT_EQ(report.m_MadeAgain, 0u);
        }
        // The project stays the current one; App deletes it with the next.
    }
}
