/*
 * Turns a song into MusicXML bytes and hands them to a callback. The score is built from the song
 * and its timeline, and its text runs through a ChunkPipe, either straight to the callback or into
 * an MxlContainer whose finished archive goes out in one piece. Encoding to a string takes the
 * same path with a callback that appends.
 */
#include "output/score/ScoreFile.h"

#include "model/Timeline.h"
#include "output/score/ChunkPipe.h"
#include "output/score/MxlContainer.h"
#include "output/score/SongScore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::optional<ScoreFormat> ScoreFormatOf(const std::string& fileName)
{
    // Only the last extension counts: "a.b.XML" ends up as ".xml", and a name without one gives an
    // empty string, so no format.
    std::string extension = std::filesystem::path(fileName).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".musicxml" || extension == ".xml")
        return ScoreFormat::Plain;
    if (extension == ".mxl")
        return ScoreFormat::Compressed;
    return std::nullopt;
}

bool WriteScore(const Song& song, const ScoreInfo& info, ScoreFormat format, const std::string& nameInArchive,
                const std::function<bool(std::string_view)>& out)
{
    return WriteScore(song, Timeline(song), info, format, nameInArchive, out);
}

bool WriteScore(const Song& song, const Timeline& timeline, const ScoreInfo& info, ScoreFormat format,
                const std::string& nameInArchive, const std::function<bool(std::string_view)>& out)
{
    const SongScore score(song, timeline);
    if (format == ScoreFormat::Plain) {
        ChunkPipe pipe(out);
        WriteMusicXml(score, info, [&](std::string_view piece) { pipe.Put(piece); });
        return pipe.Close();
    }
    MxlContainer container(nameInArchive.empty() ? std::string("score.musicxml") : nameInArchive);
    {
        // The deflater on the pipe's thread: the text is made while it deflates.
        ChunkPipe pipe([&](std::string_view piece) {
            container.AddScoreText(piece);
            return true;
        });
        WriteMusicXml(score, info, [&](std::string_view piece) { pipe.Put(piece); });
        // All the text must have reached the container before Finish. The callback above never
        // stops the pipe, so the result rests on Finish and `out`.
        pipe.Close();
    }
    std::string archive;
    return container.Finish(archive) && out(archive);
}

std::string EncodeScore(const Song& song, const ScoreInfo& info, ScoreFormat format, const std::string& nameInArchive)
{
    std::string bytes;
    // When the archive cannot be finished this callback is not called, and the string stays empty.
    WriteScore(song, info, format, nameInArchive, [&](std::string_view piece) {
        bytes.append(piece);
        return true;
    });
    return bytes;
}
