#pragma once
// The song as a Standard MIDI File at a path the caller chose (the caller has
// already decided to overwrite a file that is there). UI thread.
#include <string>

class Song;
class Timeline;

// Refuses a tempo that can not be played (with its message box) before the file is
// opened; writes through the safe writer, so a failure keeps the file that was there.
// False (with a log line and the box "Can not open file %s" or "Can not write file %s")
// when the file was not written.
bool ExportMidi(const Song& song, const std::string& path);
// The same for a song whose tempos were found playable over `timeline` (made from it):
// everything after the tempo check.
bool WriteMidiFile(const Song& song, const Timeline& timeline, const std::string& path);
