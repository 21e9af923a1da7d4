#pragma once
// Tempos a song can be played and exported at. A part's tempo (song tempo x
// the part's factor), or that tempo under a tempo change, below 1 beat per
// minute would stall the clock and divide by zero in the file's tempo
// events; above kMaxTempo the file cannot express it.
#include "model/Timeline.h"  // kMinTempo, kMaxTempo

#include <optional>
#include <string>

class Song;

// The first part whose tempo is out of range, as a message naming it; none when every tempo plays.
std::optional<std::string> FindUnplayableTempo(const Song& song);
// The same over the song's timeline (made from it), for callers that keep one.
std::optional<std::string> FindUnplayableTempo(const Song& song, const Timeline& timeline);
// Logs such a message and shows it (caption "Error").
void ReportUnplayableTempo(const std::string& fault);
// As above; when a tempo is out of range, reports it and answers false.
bool CheckPlayableTempo(const Song& song);
bool CheckPlayableTempo(const Song& song, const Timeline& timeline);
