/*
 * Lays a song's parts end to end in one pass and answers lookups from the stored spans, without
 * keeping the song, so a changed song needs a new layout. m_Ordered records whether the starts can
 * be bisected; if not, one lookup walks the parts and the other names them all.
 */
#include "model/PartLayout.h"

#include "model/Song.h"

#include <algorithm>

PartLayout::PartLayout(const Song& song)
{
    const int parts = song.GetParts();
    m_Spans.resize(static_cast<size_t>(parts));
    int64_t songBar = 0;
    int64_t timelineBar = 0;
    int64_t beat = 0;
    for (int p = 0; p < parts; ++p) {
        PartSpan& s = m_Spans[static_cast<size_t>(p)];
        s.m_Bars = song.PartBars(p);
        s.m_Metrum = song.PartMetrum(p);
        s.m_SongBar = songBar;
        s.m_TimelineBar = timelineBar;
        // Parts of 4 bars in metrum 4 and 2 bars in metrum 3: the first takes 5 timeline bars and
        // 20 beats, the second starts at song bar 4, timeline bar 5, beat 20.
        s.m_TimelineBars = int64_t{s.m_Bars} + (p == 0 ? 1 : 0);
        s.m_Beat = beat;
        if (s.m_Bars < 0)
            m_Ordered = false;
        songBar += s.m_Bars;
        timelineBar += s.m_TimelineBars;
        beat += s.m_TimelineBars * s.m_Metrum;
    }
    m_SongBars = songBar;
    m_Beats = beat;
}

int64_t PartLayout::BeatOfTimelineBar(int64_t bar) const
{
    if (m_Ordered) {
        // The first part whose timeline bars reach past `bar`.
        const auto it = std::upper_bound(m_Spans.begin(), m_Spans.end(), bar, [](int64_t b, const PartSpan& s) {
            return b < s.m_TimelineBar + s.m_TimelineBars;
        });
        if (it == m_Spans.end())
            return m_Beats;
        // With those parts, bar 6 gives 20 + (6 - 5) * 3 = 23, and bar -1 falls to the first part
        // and gives -4.
        return it->m_Beat + (bar - it->m_TimelineBar) * it->m_Metrum;
    }
    int64_t b = bar;
    int64_t beats = 0;
    for (const PartSpan& s : m_Spans) {
        if (b < s.m_TimelineBars)
            return beats + b * s.m_Metrum;
        b -= s.m_TimelineBars;
        beats += s.m_TimelineBars * s.m_Metrum;
    }
    return beats;
}

void PartLayout::PartsOverlapping(int64_t from, int64_t to, int& first, int& end) const
{
    if (!m_Ordered) {
        first = 0;
        end = Parts();
        return;
    }
    const auto begin = std::upper_bound(m_Spans.begin(), m_Spans.end(), from,
                                        [](int64_t f, const PartSpan& s) { return f < s.m_SongBar + s.m_Bars; });
    // Searching from `begin` keeps `end` from falling below `first`, even when `to` is less than
    // `from`.
    const auto stop =
        std::lower_bound(begin, m_Spans.end(), to, [](const PartSpan& s, int64_t t) { return s.m_SongBar < t; });
    first = static_cast<int>(begin - m_Spans.begin());
    end = static_cast<int>(stop - m_Spans.begin());
}
