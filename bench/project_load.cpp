// Loading a project of 10,000 parts (the most a song may have), each with a
// unique part of its own, on the shipped script library: the project file is
// read and the whole song regenerated from it, as Open does. Prints the time
// of the load and the peak memory.
//
//   bench_project_load [parts] [arrangement] [song.mid] [threads]
//       (default 10000, "Band (Pop)", no file ("" for none), the machine's cores)
//
// The MIDI file of the loaded song, when named, shows that a change of speed
// left the music alone.
#include "BenchLibrary.h"

#include "catalogue/ScriptCategory.h"
#include "catalogue/ScriptEntry.h"
#include "model/ProjectFile.h"
#include "model/Song.h"
#include "output/SongMidiExport.h"
#include "pipeline/Project.h"
#include "pipeline/SongStages.h"
#include "pipeline/StageWorkers.h"
#include "script/ScriptRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

int main(int argc, char** argv)
{
    const int parts = argc > 1 ? std::atoi(argv[1]) : 10000;
    const std::string arrangement = argc > 2 ? argv[2] : "Band (Pop)";
    if (argc > 4)
        SetStageWorkers(std::atoi(argv[4]));
    const auto folder = bench::MakeProgramFolder("load");
    std::filesystem::copy(std::filesystem::path(KANTRIX_SOURCE_DIR) / "scripts", folder / "scripts",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    App& app = bench::StartApp(folder);
    const ScriptCatalogue& scripts = app.Scripts();

    const ProjectFile file = bench::ManyPartProject(scripts, parts, arrangement);
    const auto path = folder / "parts.ktr";
    std::string error;
    if (!file.Write(path, error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    Project* project = Project::Load(path.string(), error);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!project) {
        std::printf("load failed: %s\n", error.c_str());
        return 1;
    }
    long notes = 0;
    for (const Track& t : project->m_Song->m_Tracks)
        notes += static_cast<long>(t.m_Notes.size());
    std::printf("loaded %d parts (%.2f MB, %d bars, %ld notes, arrangement %s) in %.3f s, peak %.1f MiB\n", parts,
                std::filesystem::file_size(path) / 1e6, project->m_Song->GetBars(), notes, arrangement.c_str(), took,
                bench::PeakMiB());
    std::fflush(stdout);
    if (argc > 3 && *argv[3] && !ExportMidi(*project->m_Song, argv[3])) {
        std::printf("could not write %s\n", argv[3]);
        return 1;
    }

    // Where the time goes: the stages per unique part and part alone, the whole
    // regeneration again, then its render stage and its note collection alone;
    // what the whole leaves over is the arrangement stage.
    auto time = [](const std::function<void()>& run) {
        const auto from = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    };
    const double partStages = time([&] { project->RunScripts(false); });
    const double whole = time([&] { project->RunScripts(true); });
    // A regeneration of its own: the runs of one share a memory account, which the
    // whole song's notes would otherwise already have spent.
    BeginScriptRegeneration();
    const double render = time([&] { RenderStage(*project->m_Song); });
    const double collect = time([&] { project->m_Song->CollectNotes(); });
    std::printf(
        "  regenerated again in %.3f s: inner structure to ornamentation %.3f s, arrangement %.3f s, "
        "render scripts %.3f s, note collection %.3f s\n",
        whole, partStages, whole - partStages - render - collect, render, collect);
    static const char* const kStageNames[] = {"unique parts", "parts to ornament", "render parts"};
    for (int stage = 0; stage < kWorkerStages; ++stage) {
        const StageWorkersReport report = LastStageWorkersReport(static_cast<WorkerStage>(stage));
        std::printf("  %s on %d threads: %zu taken over, %zu made again in order\n", kStageNames[stage],
                    report.m_Threads, report.m_TakenOver, report.m_MadeAgain);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
