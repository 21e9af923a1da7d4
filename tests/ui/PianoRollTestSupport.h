#pragma once
// What a correct piano roll must draw, counted straight from the song (not
// through the view's own search): every note of a shown track that sounds
// inside the visible beats and sits on a visible row.
#include "model/Song.h"
#include "ui/pianoroll/PianoRollView.h"

namespace pianoroll_test {

inline int NotesInSight(const Song& song, const PianoRollView& view)
{
    const double from = view.VisibleStartBeat();
    const double to = view.VisibleEndBeat();
    int count = 0;
    for (size_t t = 0; t < song.m_Tracks.size(); ++t) {
        if (!view.IsTrackVisible(static_cast<int>(t)))
            continue;
        for (const Note& n : song.m_Tracks[t].m_Notes) {
            const double start = n.start.m_Bar + n.start.m_Pos;
            const double end = n.end.m_Bar + n.end.m_Pos;
            if (end > from && start < to && n.pitch >= view.VisibleLowPitch() && n.pitch <= view.VisibleHighPitch())
                ++count;
        }
    }
    return count;
}

inline size_t NoteCount(const Song& song)
{
    size_t count = 0;
    for (const Track& track : song.m_Tracks)
        count += track.m_Notes.size();
    return count;
}

}  // namespace pianoroll_test
