#pragma once
// The song as a Standard MIDI File (format 1, 480 ticks per quarter note): a
// tempo track with every part's tempo and time signature and the tempo
// changes, then one track per render track with its set-up and its notes.
#include "model/Timeline.h"

#include <string>

class Song;

// The file's bytes. With `log`, writes the export's log lines on the way.
// Expects tempos that FindUnplayableTempo accepts; tracks on channels beyond
// the 16 of MIDI are left out (and logged).
std::string EncodeMidiFile(const Song& song, bool log);
// The same over the song's timeline (made from it), for callers that keep one.
std::string EncodeMidiFile(const Song& song, const Timeline& timeline, bool log);
