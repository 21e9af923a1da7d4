#include "cli/BatchCommand.h"

#include "catalogue/ScriptEntry.h"
#include "cli/BatchSong.h"
#include "cli/BatchWorker.h"
#include "cli/BatchWorkers.h"
#include "cli/CliSession.h"
#include "cli/ExitStatus.h"
#include "cli/InterruptHandler.h"
#include "cli/ProgressLine.h"
#include "cli/ProjectSource.h"
#include "cli/Reporter.h"
#include "cli/SeedDrawer.h"
#include "cli/SongTable.h"
#include "cli/TempFileRegistry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A worker process of a parallel batch: the same plan as the batch's, resolved
// from the names the batch passed on, and no words of its own but the songs'.
int RunBatchWorker(const CliOptions& options, CliSession& session, Reporter& reporter)
{
    ProjectSource::Scripts scripts;
    std::string error;
    if (!ProjectSource::ResolveScripts(session, options.m_New, reporter, scripts, error) || !options.m_FirstSeed) {
        reporter.Error(error.empty() ? "option '--first-seed' is required" : error);
        return kExitFailure;
    }
    BatchPlan plan;
    plan.m_Out = options.m_OutDir;
    plan.m_Scripts = scripts;
    plan.m_FirstSeed = *options.m_FirstSeed;
    plan.m_Count = options.m_Count;
    plan.m_Width = std::max(3, int(std::to_string(options.m_Count).size()));
    plan.m_Wav = options.m_BatchWav;
    plan.m_MusicXml = options.m_BatchMusicXml;
    plan.m_Loudness = options.m_Outputs.m_Loudness;
    plan.m_NoNormalize = options.m_Outputs.m_NoNormalize;
    TempFileRegistry::WatchFileWriters();
    return BatchWorker::Run(plan, session, reporter);
}

}  // namespace

int BatchCommand::Run(const CliOptions& options, CliSession& session, Reporter& reporter)
{
    if (options.m_BatchWorker > 0)
        return RunBatchWorker(options, session, reporter);
    const fs::path out(options.m_OutDir);
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out, ec)) {
        reporter.Error("Can not make the folder " + out.string() + (ec ? ": " + ec.message() : std::string()));
        return kExitFailure;
    }

    ProjectSource::Scripts scripts;
    std::string error;
    if (!ProjectSource::ResolveScripts(session, options.m_New, reporter, scripts, error)) {
        reporter.Error(error);
        return kExitFailure;
    }
    SeedDrawer seeds;
    const int32_t first = seeds.Take(options.m_FirstSeed);
    reporter.Info("Structure: " + scripts.m_Structure->m_Name + ", arrangement: " + scripts.m_Arrangement->m_Name +
                  ", seeds " + std::to_string(first) + " to " + std::to_string(int64_t(first) + options.m_Count - 1) +
                  (options.m_FirstSeed ? "" : " (drawn)"));

    const int width = std::max(3, int(std::to_string(options.m_Count).size()));
    // The table in the folder must describe the songs in the folder at every moment,
    // also when a second Ctrl-C ends the tool at once, between any two steps: an
    // earlier batch's table is replaced (by this batch's rows so far) before the
    // first of its songs is, and every finished song's row is added to it at once.
    // Every write is whole or not at all, so there is always a table.
    TempFileRegistry::WatchFileWriters();
    SongTable table(out / "songs.csv", reporter, options.m_BatchMusicXml);
    bool replacedAny = false;  // a file of this batch has replaced one in the folder
    auto tableBeforeCommit = [&] {
        replacedAny = true;
        return table.Current() || table.Write();
    };
    ProgressLine progress(stderr);
    reporter.SetProgressLine(&progress);
    BatchPlan plan;
    plan.m_Out = out;
    plan.m_Scripts = scripts;
    plan.m_FirstSeed = first;
    plan.m_Count = options.m_Count;
    plan.m_Width = width;
    plan.m_Wav = options.m_BatchWav;
    plan.m_MusicXml = options.m_BatchMusicXml;
    plan.m_Loudness = options.m_Outputs.m_Loudness;
    plan.m_NoNormalize = options.m_Outputs.m_NoNormalize;
    const int jobs = std::min(options.m_Jobs > 0 ? options.m_Jobs : BatchWorkers::Cores(), options.m_Count);
    int status = kExitOk;
    if (jobs > 1) {
        status = BatchWorkers::Run(options, plan, jobs, table, tableBeforeCommit, progress, reporter);
        // The songs were finished in any order; the table lists them in song order,
        // as one process would have written it.
        table.PutInOrder();
    }
    for (int i = 0; jobs <= 1 && i < options.m_Count; ++i) {
        if (InterruptHandler::Requested()) {
            status = kExitInterrupted;
            break;
        }
        progress.Draw("Song " + std::to_string(i + 1) + " / " + std::to_string(options.m_Count) + " (seed " +
                      std::to_string(int32_t(first + i)) + ")");
        SongRow row;
        const BatchSong::Result result = BatchSong::Make(plan, i, session, reporter, tableBeforeCommit, row);
        if (result != BatchSong::Result::Written) {
            status = result == BatchSong::Result::Interrupted ? kExitInterrupted : kExitFailure;
            break;
        }
        reporter.Info(BatchSong::Line(row));
        if (!table.Add(std::move(row))) {
            status = kExitFailure;
            break;
        }
    }
    progress.Clear();
    reporter.SetProgressLine(nullptr);
    // The songs that were finished are complete files; the table describes them. When
    // nothing of this batch reached the folder, an earlier table still describes it.
    std::error_code exists;
    if (!table.Current() && (replacedAny || !fs::exists(table.Path(), exists)))
        table.Write();
    if (table.Current())
        reporter.Info("Wrote table: " + table.Path().string() + " (" + std::to_string(table.Rows().size()) + " songs)");
    if (table.Failed() && status == kExitOk)
        status = kExitFailure;
    return status;
}
