#pragma once
// What the playback thread plays of a song: a copy of its tracks (their set-up,
// notes and all a track carries), its tempo changes and its time line, made on
// the core thread, with the per-track cursors the playback thread moves while
// it plays the copy.
//
// A copy, so that the playback thread never reads the model: the core thread
// may regenerate the song itself while the old music plays on (script edits
// followed), and hands the new copy over to be taken at a bar line
// (PlaybackScoreHandOver).
//
// Threads: made on the core thread; from the moment it is handed to the
// playback thread (StartPlayback, or PlaybackScoreHandOver::Offer) until that thread
// gives it back, only the playback thread touches it.
#include "model/TempoMod.h"
#include "model/Timeline.h"
#include "model/Track.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Song;

// How the playback thread let go of a score it played or was offered.
enum class ScoreRelease {
    Replaced,        // a newer score took over at a bar line: same part, bar and beat
    ReplacedAtPart,  // a newer score took over, from the start of the part that played
    Refused,         // offered, never played: the part that played is not in it (playback stopped)
};

class PlaybackScore {
public:
    // Core thread, while nothing else changes the song.
    explicit PlaybackScore(const Song& song);

    PlaybackScore(const PlaybackScore&) = delete;
    PlaybackScore& operator=(const PlaybackScore&) = delete;

    // --- The music (read only once made) ---
    int32_t m_Tempo = 120;
    std::vector<Track> m_Tracks;
    std::vector<TempoMod> m_TempoMods;
    Timeline m_Timeline;
    // Per track: whether it plays (a track whose channel lies beyond MIDI's 16 is left out).
    std::vector<bool> m_TrackPlays;

    // --- Where playing stands, per track (the playback thread's) ---
    std::vector<size_t> m_NoteOnCursor;   // the next note to start
    std::vector<size_t> m_NoteOffCursor;  // the earliest note that may still need its note off
    // Per track and note: whether its note off went out, so that every note is ended
    // exactly once, also one that began and ended within one step.
    std::vector<std::vector<uint8_t>> m_NoteOffSent;

    // Points the cursors of a score not played yet at the first notes that start at
    // `from` or later (beat time): nothing of it sounds yet. A search per track, no
    // allocation: the playback thread calls it when it takes the score.
    void PlayFrom(const Time& from);

    // --- Given back (set by the playback thread when it lets go of the score) ---
    ScoreRelease m_Release = ScoreRelease::Replaced;
    // Where the newer score took over (part, bar in the part, as the clock counts them:
    // bar 0 of the first part is the lead-in bar); Refused: the part that played.
    int m_ReleasePart = 0;
    int m_ReleaseBar = 0;
    PlaybackScore* m_NextGivenBack = nullptr;  // PlaybackScoreHandOver's list
};
