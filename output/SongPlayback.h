#pragma once
// The playback engine: a song stepped in real time over the one PlaybackState
// of the process (only the current song plays), sending to a MIDI device.
//
// Threads: StartPlayback on the UI thread while the playback thread idles;
// PlayStep on the thread that steps the song (the playback thread);
// StopPlayback there, or on the UI thread when no thread steps the song;
// IsPlaying on either.
class MidiOutputDevice;
class Song;

// Prepares the state, sends each track's set-up and raises the playing flag last.
// A song without parts, or with a tempo playback refuses (said in a message box),
// does not start.
void StartPlayback(const Song& song, MidiOutputDevice& device);
// Advances playback by `seconds`; true when playback is over (ended, or stopped
// because `stop` was set), false otherwise. A song other than the one started does not move.
bool PlayStep(const Song& song, double seconds, bool stop, MidiOutputDevice& device);
// Lowers the playing flag and silences the device (system reset, All Notes Off on
// the 16 channels, system reset).
void StopPlayback(MidiOutputDevice& device);
// Whether `song` is the song that plays.
bool IsPlaying(const Song& song);
