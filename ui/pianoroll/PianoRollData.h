#pragma once
// What the piano roll draws, copied out of a song when it is shown or
// regenerated: every track's notes in beats from the start of the lead-in bar
// (sorted by start, with the running maximum of their ends, so the notes of a
// time window are found by binary search) and the layout of parts and bars on
// the same axis. Painting never reads the song itself, so a song regenerated
// or replaced meanwhile is never read half-made. UI thread.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class Song;

struct PianoRollNote {
    double m_Start = 0.0;
    double m_End = 0.0;
    int m_Pitch = 0;
    int m_Velocity = 0;
};

struct PianoRollTrack {
    std::string m_Name;
    std::vector<PianoRollNote> m_Notes;  // by start
    std::vector<double> m_MaxEnd;        // m_MaxEnd[i]: the latest end among m_Notes[0..i]
};

struct PianoRollPart {
    int m_UniquePart = -1;  // -1: the part's index names no unique part
    double m_StartBeat = 0.0;
    int m_Bars = 0;
    int m_Metrum = 4;
    long long m_FirstSongBar = 0;  // song bar (0 = the first part's first bar)

    double EndBeat() const { return m_StartBeat + static_cast<double>(m_Bars) * m_Metrum; }
};

class PianoRollData {
public:
    static constexpr int kLowestPitch = 0;
    static constexpr int kHighestPitch = 127;

    // Copies the song's tracks and part layout; null empties everything.
    void Load(const Song* song);

    const std::vector<PianoRollTrack>& Tracks() const { return m_Tracks; }
    const std::vector<PianoRollPart>& Parts() const { return m_Parts; }
    // The lead-in bar spans [0, LeadInBeats()).
    double LeadInBeats() const { return m_LeadInBeats; }
    // The axis runs from FirstBeat() (0, or earlier when a note starts before the
    // lead-in bar) to EndBeat() (the end of the last part or of the last note).
    double FirstBeat() const { return m_FirstBeat; }
    double EndBeat() const { return m_EndBeat; }
    // The lowest and highest pitch of any note (60, 72 without notes).
    int MinPitch() const { return m_MinPitch; }
    int MaxPitch() const { return m_MaxPitch; }
    std::size_t NoteCount() const { return m_NoteCount; }

    // The notes of `track` that sound inside [from, to): indices [first, last) of its
    // note list to look at; every note inside is in it, notes ending by `from` before
    // the first index are not.
    std::pair<std::size_t, std::size_t> TimeWindow(int track, double from, double to) const;

    // The letter of unique part u: A..Z, then AA, AB ...; "?" for none.
    static std::string UniquePartLetter(int u);

private:
    std::vector<PianoRollTrack> m_Tracks;
    std::vector<PianoRollPart> m_Parts;
    double m_LeadInBeats = 4.0;
    double m_FirstBeat = 0.0;
    double m_EndBeat = 4.0;
    int m_MinPitch = 60;
    int m_MaxPitch = 72;
    std::size_t m_NoteCount = 0;
};
