/*
 * Turns a song into plain vectors the piano roll can paint from without touching the song again.
 * Load lays the parts end to end on a beat axis behind the lead-in bar, then copies each track's
 * notes, sorts them by start and stores a running maximum of their ends. TimeWindow depends on
 * both orders: it runs one binary search over the maxima and one over the starts.
 */
#include "ui/pianoroll/PianoRollData.h"

#include "model/Part.h"
#include "model/Song.h"
#include "model/UniquePartName.h"

#include <algorithm>
#include <limits>

namespace {

// m_Bar is added as whole beats and m_Pos as the fraction: 6 and 0.5 give beat 6.5.
double BeatOf(const Time& t) { return static_cast<double>(t.m_Bar) + t.m_Pos; }

}  // namespace

void PianoRollData::Load(const Song* song)
{
    m_Tracks.clear();
    m_Parts.clear();
    m_LeadInBeats = 4.0;
    m_FirstBeat = 0.0;
    m_EndBeat = 4.0;
    // Inverted extremes let the first note set both bounds; every path without notes must replace
    // them with 60 and 72.
    m_MinPitch = std::numeric_limits<int>::max();
    m_MaxPitch = std::numeric_limits<int>::min();
    m_NoteCount = 0;
    if (!song) {
        m_MinPitch = 60;
        m_MaxPitch = 72;
        return;
    }

    // Part layout, as the timeline counts it: the first part owns the lead-in bar.
    const int parts = static_cast<int>(song->m_Parts.size());
    m_LeadInBeats = parts > 0 ? song->PartMetrum(0) : 4;
    // With a lead-in of 4 beats, a first part of 2 bars in 4 runs from beat 4 to 12, and the
    // second starts at beat 12 and song bar 2.
    double beat = m_LeadInBeats;
    long long songBar = 0;
    m_Parts.reserve(parts);
    for (int p = 0; p < parts; ++p) {
        PianoRollPart part;
        part.m_UniquePart = song->PartUniquePart(p) ? song->m_Parts[p]->m_UniquePart : -1;
        part.m_StartBeat = beat;
        part.m_Bars = song->PartBars(p);
        // At least 1, because the view divides by it.
        part.m_Metrum = std::max(1, song->PartMetrum(p));
        part.m_FirstSongBar = songBar;
        beat = part.EndBeat();
        songBar += part.m_Bars;
        m_Parts.push_back(part);
    }
    m_EndBeat = beat;

    m_Tracks.reserve(song->m_Tracks.size());
    for (const Track& source : song->m_Tracks) {
        PianoRollTrack track;
        track.m_Name = source.m_Name;
        track.m_Notes.reserve(source.m_Notes.size());
        for (const Note& n : source.m_Notes) {
            PianoRollNote note{BeatOf(n.start), BeatOf(n.end), n.pitch, n.velocity};
            if (note.m_End < note.m_Start)
                note.m_End = note.m_Start;
            track.m_Notes.push_back(note);
            m_MinPitch = std::min(m_MinPitch, note.m_Pitch);
            m_MaxPitch = std::max(m_MaxPitch, note.m_Pitch);
            m_FirstBeat = std::min(m_FirstBeat, note.m_Start);
            m_EndBeat = std::max(m_EndBeat, note.m_End);
        }
        // The collection sorts by start; a song built otherwise is sorted here, so
        // the window search holds whatever the song's source.
        std::stable_sort(track.m_Notes.begin(), track.m_Notes.end(),
                         [](const PianoRollNote& a, const PianoRollNote& b) { return a.m_Start < b.m_Start; });
        // Filled after the sort, since entry i must cover notes 0..i. Ends 8, 2, 5 give 8, 8, 8,
        // which never falls and so can be searched.
        track.m_MaxEnd.reserve(track.m_Notes.size());
        double latest = -std::numeric_limits<double>::infinity();
        for (const auto& note : track.m_Notes) {
            latest = std::max(latest, note.m_End);
            track.m_MaxEnd.push_back(latest);
        }
        m_NoteCount += track.m_Notes.size();
        m_Tracks.push_back(std::move(track));
    }
    if (m_NoteCount == 0) {
        m_MinPitch = 60;
        m_MaxPitch = 72;
    }
}

std::pair<std::size_t, std::size_t> PianoRollData::TimeWindow(int track, double from, double to) const
{
    if (track < 0 || track >= static_cast<int>(m_Tracks.size()))
        return {0, 0};
    const auto& t = m_Tracks[track];
    // Before `first` every note has ended by `from` (the running maximum says so);
    // from `last` on every note starts at or after `to`.
    const auto first = std::upper_bound(t.m_MaxEnd.begin(), t.m_MaxEnd.end(), from) - t.m_MaxEnd.begin();
    // Notes [0,8), [1,2) and [6,7) asked for [5,6) give indices 0 to 2. The second note has
    // already ended but lies behind a longer one, so callers still test each end.
    const auto last = std::lower_bound(t.m_Notes.begin(), t.m_Notes.end(), to,
                                       [](const PianoRollNote& n, double beat) { return n.m_Start < beat; }) -
                      t.m_Notes.begin();
    if (last <= first)
        return {0, 0};
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

std::string PianoRollData::UniquePartLetter(int u) { return UniquePartName(u); }
