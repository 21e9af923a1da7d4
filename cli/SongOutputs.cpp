#include "cli/SongOutputs.h"

#include "app/App.h"
#include "base/SafeFileWriter.h"
#include "cli/CliFrontEnd.h"
#include "cli/InterruptHandler.h"
#include "cli/OutputFile.h"
#include "cli/Reporter.h"
#include "cli/SongSummary.h"
#include "output/SongAudioRender.h"
#include "output/score/ScoreFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Job {
    const char* m_What;  // "project file", "MIDI file" ...
    std::unique_ptr<OutputFile> m_File;
    // Writes to the temporary path; false with `error` (empty when the core already said it).
    std::function<bool(const fs::path&, std::string&)> m_Write;
};

}  // namespace

bool SongOutputs::Check(const CliOutputs& outputs, std::string& error)
{
    std::vector<std::pair<const char*, std::string>> named{
        {"--midi", outputs.m_Midi}, {"--wav", outputs.m_Wav},   {"--audio", outputs.m_Audio},
        {"--save", outputs.m_Save}, {"--json", outputs.m_Json}, {"--musicxml", outputs.m_MusicXml}};
    for (size_t i = 0; i < named.size(); ++i) {
        for (size_t k = i + 1; k < named.size(); ++k) {
            const std::string& a = named[i].second;
            const std::string& b = named[k].second;
            if (a.empty() || b.empty() || a == "-" || b == "-")
                continue;
            std::error_code ec;
            const fs::path pa = fs::weakly_canonical(a, ec);
            const fs::path pb = fs::weakly_canonical(b, ec);
            if (a == b || (!pa.empty() && pa == pb)) {
                error = std::string("options '") + named[i].first + "' and '" + named[k].first +
                        "' name the same file '" + a + "'";
                return false;
            }
        }
    }
    return true;
}

SongOutputs::Result SongOutputs::Write(Project& project, const CliOutputs& outputs, CliFrontEnd& frontEnd,
                                       Reporter& reporter, bool announce, const std::function<bool()>& beforeCommit)
{
    // The project is the application's current one: its files go through the control
    // surface, the song's exports through one SongExport, so the song is checked (and its
    // timeline made) once for all of them and the summary.
    App& app = App::Instance();
    SongExport exports = app.ExportSong();
    std::vector<Job> jobs;
    auto add = [&](const std::string& target, const char* what,
                   std::function<bool(const fs::path&, std::string&)> write) {
        if (!target.empty())
            jobs.push_back({what, std::make_unique<OutputFile>(target), std::move(write)});
    };
    add(outputs.m_Save, "project file",
        [&](const fs::path& path, std::string& error) { return app.SaveProject(path.string(), error); });
    add(outputs.m_Midi, "MIDI file",
        [&](const fs::path& path, std::string& error) { return exports.Midi(path.string(), error); });
    add(outputs.m_MusicXml, "score", [&](const fs::path& path, std::string& error) {
        // The staging file's name says nothing: the format and the score's name come from the target.
        const std::string& target = outputs.m_MusicXml;
        const ScoreFormat format =
            target == "-" ? ScoreFormat::Plain : ScoreFormatOf(target).value_or(ScoreFormat::Plain);
        const std::string stem = target == "-" ? std::string("score") : fs::path(target).stem().string();
        return exports.Score(path.string(), format, stem + ".musicxml", error);
    });
    // The audio first: the summary reports how its loudness was levelled.
    AudioExportResult audio;
    const auto exportAudio = [&](const std::string& type) {
        return [&, type](const fs::path& path, std::string& error) {
            AudioExportOptions options;
            options.m_Type = type;
            options.m_Normalize = !outputs.m_NoNormalize;
            options.m_TargetLufs = outputs.m_Loudness;
            return exports.Audio(path.string(), options, &audio, error);
        };
    };
    add(outputs.m_Wav, "audio file", exportAudio("wav"));
    // By the target's extension: a staging file for standard output has none.
    add(outputs.m_Audio, "audio file", exportAudio(AudioFileType(outputs.m_Audio)));
    add(outputs.m_Json, "summary", [&](const fs::path& path, std::string& error) {
        return SafeFileWriter::WriteFile(
            path, SongSummary::Json(project, audio.m_Normalized ? &audio.m_Loudness : nullptr, exports.SongTimeline()),
            error);
    });

    // Every target is checked before the first (and slowest) file is made.
    for (Job& job : jobs) {
        std::string error;
        if (!job.m_File->Prepare(error)) {
            reporter.Error(error);
            return Result::Failed;
        }
    }
    for (Job& job : jobs) {
        if (InterruptHandler::Requested())
            return Result::Interrupted;
        std::string error;
        const int boxesBefore = frontEnd.ErrorBoxCount();
        frontEnd.SetTemporaryName(job.m_File->TempPath().string(), job.m_File->DisplayName());
        const bool written = job.m_Write(job.m_File->TempPath(), error);
        frontEnd.SetTemporaryName("", "");
        if (!written) {
            // A message box of the core has already said what went wrong, in one line.
            if (!error.empty() || frontEnd.ErrorBoxCount() == boxesBefore)
                reporter.Error("Can not write " + job.m_File->DisplayName() + ": " +
                               (error.empty() ? std::string("see log.txt") : error));
            return Result::Failed;
        }
    }
    if (InterruptHandler::Requested())
        return Result::Interrupted;
    if (beforeCommit && !beforeCommit())
        return Result::Failed;
    // Copies into pipes and standard output first: they are the ones that can fail
    // now (a reader that went away), and then no target has been replaced yet.
    std::stable_partition(jobs.begin(), jobs.end(), [](const Job& job) { return !job.m_File->CommitsByRename(); });
    for (Job& job : jobs) {
        std::string error;
        if (!job.m_File->Commit(error)) {
            reporter.Error(error);
            return Result::Failed;
        }
        if (announce && !job.m_File->ToStdout())
            reporter.Info(std::string("Wrote ") + job.m_What + ": " + job.m_File->Target());
    }
    return Result::Written;
}
