#pragma once
// Where a song's parts lie in bars and beats, worked out in one pass over the
// parts: the song bar and the timeline bar at which each starts, its bars and
// metrum, and the beat at which it starts. The first part owns the lead-in bar
// (timeline bar 0, in its metrum), so song bar b is timeline bar b + 1.
// Lookups by bar bisect the starts, which never decrease (a part has no
// negative bars); should one ever have fewer than none, they walk instead.
#include <cstddef>
#include <cstdint>
#include <vector>

class Song;

struct PartSpan {
    int32_t m_Bars = 0;          // bars of its unique part (0 when it names none)
    int32_t m_Metrum = 4;        // metrum of its unique part (4 when it names none)
    int64_t m_SongBar = 0;       // song bar of its first bar: the bars of the parts before it
    int64_t m_TimelineBar = 0;   // timeline bar where it starts: 0 for the first part (the lead-in bar)
    int64_t m_TimelineBars = 0;  // its bars on the timeline: the first part's include the lead-in bar
    int64_t m_Beat = 0;          // beat at which it starts, counted from the start of the lead-in bar
};

class PartLayout {
public:
    PartLayout() = default;
    explicit PartLayout(const Song& song);

    int Parts() const { return static_cast<int>(m_Spans.size()); }
    const PartSpan& Span(int i) const { return m_Spans[static_cast<size_t>(i)]; }
    // Song bars of all parts (the lead-in bar not counted).
    int64_t SongBars() const { return m_SongBars; }
    // Beats of all parts with the lead-in bar.
    int64_t Beats() const { return m_Beats; }

    // The beat at which a timeline bar starts. Bars before the song count back
    // in the first part's metrum; a bar beyond the last part gives Beats().
    int64_t BeatOfTimelineBar(int64_t bar) const;
    // The parts [first, end) that share a bar with song bars [from, to): a part
    // starting before `to` whose end lies after `from`.
    void PartsOverlapping(int64_t from, int64_t to, int& first, int& end) const;

private:
    std::vector<PartSpan> m_Spans;
    int64_t m_SongBars = 0;
    int64_t m_Beats = 0;
    bool m_Ordered = true;  // no part has negative bars, so the starts never decrease
};
