#pragma once
// The playback loop that App's thread runs: it steps the current song by the
// measured elapsed time until the song ends, the stop request is raised, or
// the song is gone.
#include <atomic>

class MidiOutputDevice;
class Song;
class Thread;

using PlaybackSongSource = Song* (*)();

// Playback thread: the body of the thread that plays (App's, or a test's).
// Clears `stop`, logs "thread proc", steps `currentSong()` about once per
// millisecond (sooner when a note is due before then), logs "ending thread proc".
//
// With an `owner`, Thread::End on it also counts as a stop request. The loop
// clears `stop` when it starts; a request raised between Thread::Begin and
// that moment would otherwise be wiped out, and End would wait for ever.
int RunPlaybackLoop(PlaybackSongSource currentSong, std::atomic<bool>& stop, MidiOutputDevice& device,
                    const Thread* owner = nullptr);
