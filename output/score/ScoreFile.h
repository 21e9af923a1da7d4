#pragma once
// The score of a song as a file: MusicXML as text (.musicxml, .xml) or in its
// compressed container (.mxl), chosen by the file's extension.
#include "output/score/MusicXmlWriter.h"

#include <optional>
#include <string>

class Song;

enum class ScoreFormat { Plain, Compressed };

// The format a file name asks for by its extension (any case); none for another.
std::optional<ScoreFormat> ScoreFormatOf(const std::string& fileName);

// Songs longer than this many bars are refused: their score would not fit in memory.
constexpr long long kMaxScoreBars = 500000;

// The file's bytes. `nameInArchive` names the score inside a compressed file.
std::string EncodeScore(const Song& song, const ScoreInfo& info, ScoreFormat format, const std::string& nameInArchive);
