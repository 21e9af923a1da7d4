#pragma once
// The score of a song as a file: MusicXML as text (.musicxml, .xml) or in its
// compressed container (.mxl), chosen by the file's extension.
#include "output/score/MusicXmlWriter.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Song;
class Timeline;

enum class ScoreFormat { Plain, Compressed };

// The format a file name asks for by its extension (any case); none for another.
std::optional<ScoreFormat> ScoreFormatOf(const std::string& fileName);

// Songs of more bars are refused: their score would run to gigabytes (the
// 100,944 bars of a 10,000-part song make 800 MB of MusicXML).
constexpr long long kMaxScoreBars = 500000;

// The file's bytes, handed to `out` in pieces as they are made (out answers false
// to stop: a write that failed). `nameInArchive` names the score inside a
// compressed file. False when `out` stopped it, or the score would not fit the
// compressed container (4 GiB).
bool WriteScore(const Song& song, const ScoreInfo& info, ScoreFormat format, const std::string& nameInArchive,
                const std::function<bool(std::string_view)>& out);
// The same over the song's timeline, already made.
bool WriteScore(const Song& song, const Timeline& timeline, const ScoreInfo& info, ScoreFormat format,
                const std::string& nameInArchive, const std::function<bool(std::string_view)>& out);
// The file's bytes at once.
std::string EncodeScore(const Song& song, const ScoreInfo& info, ScoreFormat format, const std::string& nameInArchive);
