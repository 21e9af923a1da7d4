/*
 * Copies a song's music and prepares a cursor pair and a row of note-off flags per track, all
 * indexed by track number. Cursors start at the first note; PlayFrom moves them by binary search.
 */
#include "output/PlaybackScore.h"

#include "model/Song.h"

#include <algorithm>

namespace {

constexpr int kMidiChannels = 16;

}  // namespace

PlaybackScore::PlaybackScore(const Song& song)
    : m_Tempo(song.m_Tempo), m_Tracks(song.m_Tracks), m_TempoMods(song.m_TempoMods), m_Timeline(song)
{
    const size_t tracks = m_Tracks.size();
    m_TrackPlays.reserve(tracks);
    m_NoteOnCursor.assign(tracks, 0);
    m_NoteOffCursor.assign(tracks, 0);
    m_NoteOffSent.reserve(tracks);
    for (const Track& track : m_Tracks) {
        // Tracks left out keep their slot, so indices stay aligned.
        m_TrackPlays.push_back(track.m_Channel < kMidiChannels);
        m_NoteOffSent.emplace_back(track.m_Notes.size(), 0);
    }
}

void PlaybackScore::PlayFrom(const Time& from)
{
    for (size_t t = 0; t < m_Tracks.size(); ++t) {
        const auto& notes = m_Tracks[t].m_Notes;
        // The notes lie in order of their starts.
        const auto first = std::partition_point(notes.begin(), notes.end(),
                                                [&](const Note& n) { return CompareTimes(n.start, from) < 0; });
        m_NoteOnCursor[t] = static_cast<size_t>(first - notes.begin());
        // Earlier notes never started here, so their note offs are skipped too.
        m_NoteOffCursor[t] = m_NoteOnCursor[t];
    }
}
