#pragma once
// The song's score (MusicXML) at a path the caller chose (the caller has already
// decided to overwrite a file that is there), through the safe writer: the file
// is replaced only once the whole score is on the disk. UI thread.
#include "output/score/ScoreFile.h"

#include <string>

class Song;
class Timeline;

// The format and the score's name inside a compressed file come from `path`'s
// extension and name. False (logged, and a message box) for a path with another
// extension, a tempo that cannot be played, a song too long to write, or a
// file that cannot be written.
bool ExportScore(const Song& song, const ScoreInfo& info, const std::string& path);
// As above in a given format, `nameInArchive` for a compressed file (the caller's
// target name, when `path` is a staging file beside it).
bool ExportScore(const Song& song, const ScoreInfo& info, const std::string& path, ScoreFormat format,
                 const std::string& nameInArchive);
// The same for a song whose tempos were found playable over `timeline` (made from it):
// everything after the tempo check.
bool WriteScoreFile(const Song& song, const Timeline& timeline, const ScoreInfo& info, const std::string& path,
                    ScoreFormat format, const std::string& nameInArchive);
