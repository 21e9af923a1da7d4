#include "output/PlaybackState.h"

#include "model/Song.h"

#include <algorithm>

PlaybackState& PlaybackState::Instance()
{
    static PlaybackState state;
    return state;
}

namespace {

// Beats from `now` to `t`, with t a note time in beat time (whole beat, fraction).
double BeatsUntil(const BeatTime& now, const Time& t)
{
    return static_cast<double>(t.m_Bar - now.m_Beat) + (t.m_Pos - now.m_Fraction);
}

}  // namespace

double PlaybackState::SecondsUntilDue(const Song& song, double limit) const
{
    if (!m_Playing.load(std::memory_order_acquire) || m_Song != &song || m_Part < 0 || m_Part >= m_Timeline.Parts())
        return limit;
    const double bpm = m_Timeline.PartBpm(m_Part) * m_TempoFactor;
    if (!(bpm > 0.0))
        return limit;

    double beats = limit * bpm / 60.0;
    for (size_t t = 0; t < song.m_Tracks.size() && t < m_NoteOnCursor.size(); ++t) {
        if (!m_TrackPlays[t])
            continue;
        const auto& notes = song.m_Tracks[t].m_Notes;
        const auto& sent = m_NoteOffSent[t];
        if (m_NoteOnCursor[t] < notes.size())
            beats = std::min(beats, BeatsUntil(m_Now, notes[m_NoteOnCursor[t]].start));
        for (size_t k = m_NoteOffCursor[t]; k < m_NoteOnCursor[t]; ++k)
            if (!sent[k])
                beats = std::min(beats, BeatsUntil(m_Now, notes[k].end));
    }
    return std::clamp(beats * 60.0 / bpm, 0.0, limit);
}
