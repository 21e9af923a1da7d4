#pragma once
// The one playback state of the process (only the current song plays).
// Prepared by StartPlayback (SongPlayback.h) on the user-interface thread while the
// playback thread idles; the playing flag is raised last and from then on
// only the playback thread touches the rest.
#include "model/Timeline.h"

#include <atomic>
#include <cstdint>
#include <vector>

class Song;

// A point of the beat clock: the whole beat from the start of the lead-in
// bar and the fraction of the current beat.
struct BeatTime {
    int32_t m_Beat = 0;
    double m_Fraction = 0.0;
};

class PlaybackState {
public:
    static PlaybackState& Instance();

    // The wait before the next step that keeps every due message on time:
    // the seconds until the earliest pending note on or note off at the
    // current tempo, at most `limit`, at least 0. `limit` while nothing plays.
    // Playback thread (the thread that steps the song).
    double SecondsUntilDue(const Song& song, double limit) const;

    // Any thread. Raised last by StartPlayback (UI thread, release), lowered by
    // StopPlayback (whichever thread stops).
    std::atomic<bool> m_Playing{false};
    // The rest: written by StartPlayback on the UI thread while m_Playing is down and
    // the playback thread idles; from then on the playback thread's alone.
    const Song* m_Song = nullptr;  // the song StartPlayback prepared
    // The song's parts, bars and tempos as StartPlayback found them: the clock
    // reads these, never the song's own caches, which belong to the
    // user-interface thread.
    Timeline m_Timeline;

    int m_Part = 0;
    int m_BarInPart = 0;
    int m_BeatInBar = 0;
    int m_Metrum = 4;
    int m_BarOffset = 0;
    BeatTime m_Now;
    double m_TempoFactor = 1.0;
    size_t m_NextTempoMod = 0;

    // Per track. A track whose channel lies beyond MIDI's 16 is left out.
    std::vector<bool> m_TrackPlays;
    std::vector<size_t> m_NoteOnCursor;
    std::vector<size_t> m_NoteOffCursor;
    // Per track and note: whether its note off went out, so that every note
    // is ended exactly once, also one that began and ended within one step.
    std::vector<std::vector<uint8_t>> m_NoteOffSent;

private:
    PlaybackState() = default;
};
