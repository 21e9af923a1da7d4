#pragma once
// The playback loop that App's thread runs: it steps the current song by the
// measured elapsed time until the song ends, the stop request is raised, or
// the song is gone.
#include <atomic>

class MidiOutputDevice;
class Song;

using PlaybackSongSource = Song* (*)();

// Clears `stop`, logs "thread proc", steps `currentSong()` about once per
// millisecond (sooner when a note is due before then), logs "ending thread proc".
int RunPlaybackLoop(PlaybackSongSource currentSong, std::atomic<bool>& stop, MidiOutputDevice& device);
