#include "cli/BatchCommand.h"

#include "cli/CliSession.h"
#include "cli/ExitStatus.h"
#include "cli/InterruptHandler.h"
#include "cli/TempFileRegistry.h"
#include "cli/ProgressLine.h"
#include "cli/ProjectSource.h"
#include "cli/Reporter.h"
#include "cli/SeedDrawer.h"
#include "cli/SongOutputs.h"
#include "cli/SongReport.h"
#include "cli/SongSummary.h"
#include "cli/SongTable.h"
#include "model/Song.h"
#include "pipeline/Project.h"
#include "catalogue/ScriptEntry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string NumberedName(int number, int width)
{
    std::string digits = std::to_string(number);
    if (int(digits.size()) < width)
        digits.insert(0, size_t(width) - digits.size(), '0');
    return "song-" + digits;
}

}  // namespace

int BatchCommand::Run(const CliOptions& options, CliSession& session, Reporter& reporter)
{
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
    SongTable table(out / "songs.csv", reporter);
    bool replacedAny = false;  // a file of this batch has replaced one in the folder
    auto tableBeforeCommit = [&] {
        replacedAny = true;
        return table.Current() || table.Write();
    };
    ProgressLine progress(stderr);
    reporter.SetProgressLine(&progress);
    int status = kExitOk;
    for (int i = 0; i < options.m_Count; ++i) {
        if (InterruptHandler::Requested()) {
            status = kExitInterrupted;
            break;
        }
        const int32_t seed = int32_t(first + i);
        progress.Draw("Song " + std::to_string(i + 1) + " / " + std::to_string(options.m_Count) + " (seed " +
                      std::to_string(seed) + ")");
        Project* project = ProjectSource::New(scripts, seed, seed);
        if (!project) {
            reporter.Error("song " + std::to_string(i + 1) + " could not be made");
            status = kExitFailure;
            break;
        }
        const std::string name = NumberedName(i + 1, width);
        CliOutputs outputs;
        outputs.m_Loudness = options.m_Outputs.m_Loudness;
        outputs.m_NoNormalize = options.m_Outputs.m_NoNormalize;
        outputs.m_Midi = (out / (name + ".mid")).string();
        outputs.m_Save = (out / (name + ".ktr")).string();
        if (options.m_BatchWav)
            outputs.m_Wav = (out / (name + ".wav")).string();
        // One line per song below, instead of one per file.
        const auto result =
            SongOutputs::Write(*project, outputs, session.FrontEnd(), reporter, false, tableBeforeCommit);
        if (result != SongOutputs::Result::Written) {
            status = result == SongOutputs::Result::Interrupted ? kExitInterrupted : kExitFailure;
            break;
        }
        SongRow row;
        row.m_File = name;
        row.m_Structure = scripts.m_Structure->m_Name;
        row.m_Seed = seed;
        row.m_Arrangement = scripts.m_Arrangement->m_Name;
        row.m_Tempo = project->m_Song ? project->m_Song->m_Tempo : 0;
        row.m_Length = project->LengthSeconds();
        row.m_Parts = project->m_Song ? int(project->m_Song->m_Parts.size()) : 0;
        row.m_Form = SongSummary::Form(*project);
        row.m_Tracks = SongSummary::Tracks(*project);
        char clock[32];
        reporter.Info(name + ": seed " + std::to_string(seed) + ", tempo " + std::to_string(row.m_Tempo) + ", " +
                      SongReport::Clock(row.m_Length, clock) + ", " + row.m_Form + ", " +
                      std::to_string(row.m_Tracks.size()) + " tracks");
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
        reporter.Info("Wrote table: " + table.Path().string() + " (" + std::to_string(table.Rows().size()) +
                      " songs)");
    if (table.Failed() && status == kExitOk)
        status = kExitFailure;
    return status;
}
