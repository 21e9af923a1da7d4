#include "output/PlaybackState.h"

#include "model/Song.h"

#include <algorithm>

PlaybackState& PlaybackState::Instance()
{
    // Never destroyed: it is made at the first play, after the application object, so
    // it would go before that object ends the playback thread at exit.
    static PlaybackState& state = *new PlaybackState;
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
    if (!m_Playing.load(std::memory_order_acquire) || m_Song != &song || !m_Score)
        return limit;
    const PlaybackScore& score = *m_Score;
    if (m_Part < 0 || m_Part >= score.m_Timeline.Parts())
        return limit;
    const double bpm = score.m_Timeline.PartBpm(m_Part) * m_TempoFactor;
    if (!(bpm > 0.0))
        return limit;

    double beats = limit * bpm / 60.0;
    for (size_t t = 0; t < score.m_Tracks.size(); ++t) {
        if (!score.m_TrackPlays[t])
            continue;
        const auto& notes = score.m_Tracks[t].m_Notes;
        const auto& sent = score.m_NoteOffSent[t];
        const size_t on = score.m_NoteOnCursor[t];
        if (on < notes.size())
            beats = std::min(beats, BeatsUntil(m_Now, notes[on].start));
        for (size_t k = score.m_NoteOffCursor[t]; k < on; ++k)
            if (!sent[k])
                beats = std::min(beats, BeatsUntil(m_Now, notes[k].end));
    }
    return std::clamp(beats * 60.0 / bpm, 0.0, limit);
}
