#pragma once
// The playback engine: a song stepped in real time over the one PlaybackState
// of the process (only the current song plays), sending to a MIDI device.
// What plays is a copy of the song's music (PlaybackScore), so the song itself
// may be regenerated while it plays and its newer music handed over at a bar line.
//
// Threads: StartPlayback on the UI thread while the playback thread idles;
// PlayStep on the thread that steps the song (the playback thread);
// StopPlayback there, or on the UI thread when no thread steps the song;
// IsPlaying on either; the hand-over functions on the UI (core) thread.
#include "output/PlaybackScore.h"

#include <vector>

class MidiOutputDevice;
class Song;

// Prepares the state with a copy of the song's music, sends each track's set-up and
// raises the playing flag last. A song without parts, or with a tempo playback refuses
// (said in a message box), does not start.
void StartPlayback(const Song& song, MidiOutputDevice& device);
// Advances playback by `seconds`; true when playback is over (ended, or stopped
// because `stop` was set), false otherwise. A song other than the one started does not move.
// At a bar line it takes the newer music offered for the song (OfferNewerMusic).
bool PlayStep(const Song& song, double seconds, bool stop, MidiOutputDevice& device);
// Lowers the playing flag and silences the device (system reset, All Notes Off on
// the 16 channels, system reset).
void StopPlayback(MidiOutputDevice& device);
// Whether `song` is the song that plays.
bool IsPlaying(const Song& song);

// --- Newer music while the song plays (script edits followed). Core thread. ---

// While `song` plays: a copy of its music as it stands now, taken by the playback thread
// at the next bar line in place of what it plays. There, what sounds of the old music
// ends (a note the new music holds at that moment sounds on), the pedal goes up and the
// expression back to full on the old music's channels, each track's set-up is sent
// again, and playing goes on at the same part, bar and beat; from the start of that
// part when its bars or metrum changed; and stops (as at the song's end) when the part
// is not in the new music. A copy offered before and not taken yet is dropped. False,
// and nothing offered, when `song` does not play.
bool OfferNewerMusic(const Song& song);
// Whether offered music waits for its bar line.
bool NewerMusicWaits();
// How the playback thread let go of the copies it played or was offered since the last
// call, in that order; frees them.
struct MusicTakeOver {
    ScoreRelease m_Release;
    int m_Part;  // where the newer music took over (bar 0 of part 0 is the lead-in bar);
    int m_Bar;   // Refused: the part that played
};
std::vector<MusicTakeOver> TakeReleasedMusic();
// While nothing plays: frees the copy that played last and any offered one.
void ReleasePlayedMusic();
