#include "cli/BatchCommand.h"

#include "base/SafeFileWriter.h"
#include "cli/CliSession.h"
#include "cli/CsvWriter.h"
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
#include "model/Song.h"
#include "pipeline/Project.h"
#include "catalogue/ScriptEntry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct SongRow {
    std::string m_File;
    std::string m_Structure;
    int32_t m_Seed = 0;
    std::string m_Arrangement;
    int m_Tempo = 0;
    int m_Length = 0;
    int m_Parts = 0;
    std::string m_Form;
    std::vector<SongSummary::TrackStats> m_Tracks;
};

std::string NumberedName(int number, int width)
{
    std::string digits = std::to_string(number);
    if (int(digits.size()) < width)
        digits.insert(0, size_t(width) - digits.size(), '0');
    return "song-" + digits;
}

// The table: one row per song; the track columns repeat for as many tracks as
// the song with the most tracks has, left empty where a song has fewer.
std::string Table(const std::vector<SongRow>& rows)
{
    size_t tracks = 0;
    for (const SongRow& row : rows)
        tracks = std::max(tracks, row.m_Tracks.size());
    CsvWriter csv;
    std::vector<std::string> header{"file", "structure", "structure_seed", "arrangement", "arrangement_seed",
                                    "tempo", "length_seconds", "parts", "form", "tracks"};
    for (size_t k = 1; k <= tracks; ++k)
        for (const char* column : {"_name", "_notes", "_lowest", "_highest"})
            header.push_back("track" + std::to_string(k) + column);
    csv.Row(header);
    for (const SongRow& row : rows) {
        std::vector<std::string> fields{row.m_File,
                                        row.m_Structure,
                                        std::to_string(row.m_Seed),
                                        row.m_Arrangement,
                                        std::to_string(row.m_Seed),
                                        std::to_string(row.m_Tempo),
                                        std::to_string(row.m_Length),
                                        std::to_string(row.m_Parts),
                                        row.m_Form,
                                        std::to_string(row.m_Tracks.size())};
        for (size_t k = 0; k < tracks; ++k) {
            if (k < row.m_Tracks.size()) {
                const auto& t = row.m_Tracks[k];
                fields.push_back(t.m_Name);
                fields.push_back(std::to_string(t.m_Notes));
                fields.push_back(t.m_Notes ? std::to_string(t.m_Lowest) : "");
                fields.push_back(t.m_Notes ? std::to_string(t.m_Highest) : "");
            } else {
                fields.insert(fields.end(), 4, "");
            }
        }
        csv.Row(fields);
    }
    return csv.Text();
}

bool WriteTable(const fs::path& path, const std::vector<SongRow>& rows, Reporter& reporter)
{
    std::string error;
    if (SafeFileWriter::WriteFile(path, Table(rows), error))
        return true;
    reporter.Error("Can not write " + path.string() + ": " + error);
    return false;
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
    // first of its songs is, and the table is rewritten after every song. Each write
    // replaces the whole table in one step, so there is always one.
    const fs::path table = out / "songs.csv";
    TempFileRegistry::WatchFileWriters();
    std::vector<SongRow> rows;
    bool tableCurrent = false;  // songs.csv holds exactly `rows`
    bool replacedAny = false;   // a file of this batch has replaced one in the folder
    bool tableFailed = false;   // said once; not tried again
    auto writeTable = [&] {
        tableCurrent = WriteTable(table, rows, reporter);
        tableFailed = !tableCurrent;
        return tableCurrent;
    };
    auto tableBeforeCommit = [&] {
        replacedAny = true;
        return tableCurrent || writeTable();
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
        rows.push_back(std::move(row));
        if (!writeTable()) {
            status = kExitFailure;
            break;
        }
    }
    progress.Clear();
    reporter.SetProgressLine(nullptr);
    // The songs that were finished are complete files; the table describes them. When
    // nothing of this batch reached the folder, an earlier table still describes it.
    std::error_code exists;
    if (!tableCurrent && !tableFailed && (replacedAny || !fs::exists(table, exists)))
        writeTable();
    if (tableCurrent)
        reporter.Info("Wrote table: " + table.string() + " (" + std::to_string(rows.size()) + " songs)");
    if (tableFailed && status == kExitOk)
        status = kExitFailure;
    return status;
}
