/*
 * Exports a song's score in three steps: the path's extension selects the format, the tempo check
 * runs on a timeline that the writing step then reuses, and the last step passes the score's bytes
 * to a SafeFileWriter as they are produced. An unknown extension, a refused tempo and too many
 * bars are all turned away before the file is opened. Commit is reached only when the whole score
 * came out.
 */
#include "output/SongScoreExport.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/SafeFileWriter.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "output/TempoCheck.h"

#include <filesystem>

bool ExportScore(const Song& song, const ScoreInfo& info, const std::string& path)
{
    const std::optional<ScoreFormat> format = ScoreFormatOf(path);
    if (!format) {
        Log::Write("Can not write %s: a score is written as .musicxml, .xml or .mxl", path.c_str());
        ShowMessage(nullptr, MB_OK, "Error", "Can not write %s: a score is written as .musicxml, .xml or .mxl",
                    path.c_str());
        return false;
    }
    // For "out/waltz.mxl" the stem is "waltz", so the name is "waltz.musicxml".
    const std::string name = std::filesystem::path(path).stem().string() + ".musicxml";
    return ExportScore(song, info, path, *format, name);
}

bool ExportScore(const Song& song, const ScoreInfo& info, const std::string& path, ScoreFormat format,
                 const std::string& nameInArchive)
{
    // Refused before the file is opened, so an existing file stays as it was.
    const Timeline timeline(song);
    if (!CheckPlayableTempo(song, timeline))
        return false;
    return WriteScoreFile(song, timeline, info, path, format, nameInArchive);
}

bool WriteScoreFile(const Song& song, const Timeline& timeline, const ScoreInfo& info, const std::string& path,
                    ScoreFormat format, const std::string& nameInArchive)
{
    // A song of exactly kMaxScoreBars bars still passes.
    if (song.Layout().SongBars() > kMaxScoreBars) {
        Log::Write("Can not write %s: the song has %lld bars; a score is written for up to %lld", path.c_str(),
                   static_cast<long long>(song.Layout().SongBars()), kMaxScoreBars);
        ShowMessage(nullptr, MB_OK, "Error",
                    "Can not write %s: the song has %lld bars; a score is written for up to %lld", path.c_str(),
                    static_cast<long long>(song.Layout().SongBars()), kMaxScoreBars);
        return false;
    }
    SafeFileWriter file(path);
    std::string error;
    if (!file.Open(error)) {
        Log::Write("Can not write %s: %s", path.c_str(), error.c_str());
        ShowMessage(nullptr, MB_OK, "Error", "Can not open file %s", path.c_str());
        return false;
    }
    Log::Write("Outputting score...");
    bool written = true;
    // `written` keeps the file writer's own answer, since a false from WriteScore alone does not
    // tell a failed write from a score that could not be completed.
    const bool whole = WriteScore(song, timeline, info, format, nameInArchive, [&](std::string_view bytes) {
        written = file.Write(bytes, error);
        return written;
    });
    // When a write failed, `error` already holds the writer's reason and must not be replaced.
    if (written && !whole)
        error = "the score is larger than a compressed file can hold (4 GiB)";
    if (whole && file.Commit(error)) {
        Log::Write("Outputting score... DONE");
        return true;
    }
    Log::Write("Error: could not write %s: %s", path.c_str(), error.c_str());
    ShowMessage(nullptr, MB_OK, "Error", "Can not write file %s", path.c_str());
    return false;
}
