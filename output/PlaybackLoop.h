#pragma once
// The playback loop that the Player's thread runs: it steps the current song
// by the measured elapsed time until the song ends, the stop request is
// raised, or the song is gone; while the song does not play it waits on the
// signal instead of stepping.
class MidiOutputDevice;
class PlaybackSignal;
class Song;

using PlaybackSongSource = Song* (*)();

// Playback thread: the body of the thread that plays (the Player's, or a test's).
// Logs "thread proc", steps `currentSong()` about once per millisecond while it
// plays (sooner when a note is due before then), logs "ending thread proc".
// A stop request raised before the loop starts ends it at its first step: the
// thread's owner lowers the request before it starts the thread.
int RunPlaybackLoop(PlaybackSongSource currentSong, PlaybackSignal& signal, MidiOutputDevice& device);
