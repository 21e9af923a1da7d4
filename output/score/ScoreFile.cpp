#include "output/score/ScoreFile.h"

#include "output/score/MxlContainer.h"
#include "output/score/SongScore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::optional<ScoreFormat> ScoreFormatOf(const std::string& fileName)
{
    std::string extension = std::filesystem::path(fileName).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".musicxml" || extension == ".xml")
        return ScoreFormat::Plain;
    if (extension == ".mxl")
        return ScoreFormat::Compressed;
    return std::nullopt;
}

std::string EncodeScore(const Song& song, const ScoreInfo& info, ScoreFormat format, const std::string& nameInArchive)
{
    std::string text;
    {
        const SongScore score(song);
        text = WriteMusicXml(score, info);
    }
    if (format == ScoreFormat::Plain)
        return text;
    return MakeMxlContainer(nameInArchive.empty() ? std::string("score.musicxml") : nameInArchive, text);
}
