/*
 * Each call builds a new Timeline from the song and keeps nothing.
 */
#include "cli/PlayingTime.h"

#include "model/Song.h"
#include "model/Timeline.h"

double PlayingTime::Seconds(const Song& song) { return Timeline(song).PlaybackSeconds(); }

double PlayingTime::PlayingSeconds(const Song& song) { return Timeline(song).PlayingSeconds(); }
