/*
 * Lays the bars of a part layout out as one list of measures on the score's grid, with the pickup
 * in front if there is one. The constructor does all the work, and the lookups rely on the starts
 * ascending.
 */
#include "output/score/ScoreMeasures.h"

#include "model/PartLayout.h"

#include <algorithm>

ScoreMeasures::ScoreMeasures(const PartLayout& layout, ScoreTime pickupFrom)
{
    const int parts = layout.Parts();
    m_PartStarts.assign(static_cast<size_t>(parts), 0);
    if (parts > 0) {
        const int metrum = layout.Span(0).m_Metrum;
        const ScoreTime leadIn = ScoreTime{metrum} * kBeat;
        if (pickupFrom >= 0 && pickupFrom < leadIn) {
            ScoreMeasure pickup;
            pickup.m_Number = 0;
            pickup.m_Pickup = true;
            pickup.m_BarInPart = -1;
            pickup.m_Metrum = metrum;
            // Whole division drops to the beat: in a metrum of 4, a first note at beat 2.5 gives a
            // pickup from beat 2, two beats long.
            pickup.m_Start = pickupFrom / kBeat * kBeat;
            pickup.m_Length = leadIn - pickup.m_Start;
            m_Measures.push_back(pickup);
        }
    }
    int number = 1;
    for (int p = 0; p < parts; ++p) {
        const PartSpan& span = layout.Span(p);
        // Taken after the pickup was added, so with one the first part starts at index 1.
        m_PartStarts[static_cast<size_t>(p)] = m_Measures.size();
        const ScoreTime length = ScoreTime{span.m_Metrum} * kBeat;
        // The first part's bars start after the lead-in bar.
        ScoreTime start = span.m_Beat * kBeat + (p == 0 ? length : 0);
        for (int bar = 0; bar < span.m_Bars; ++bar) {
            ScoreMeasure m;
            m.m_Number = number++;
            m.m_Part = p;
            m.m_BarInPart = bar;
            m.m_Metrum = span.m_Metrum;
            m.m_Start = start;
            m.m_Length = length;
            m_Measures.push_back(m);
            start += length;
        }
        m_End = std::max(m_End, start);
        // The final count is not known yet, and the index just stored would be the next part's.
        // The marker is replaced by the count after the loop.
        if (span.m_Bars <= 0)
            m_PartStarts[static_cast<size_t>(p)] = SIZE_MAX;
    }
    for (size_t& s : m_PartStarts)
        if (s == SIZE_MAX)
            s = m_Measures.size();
}

size_t ScoreMeasures::IndexAt(ScoreTime time) const
{
    if (m_Measures.empty())
        return 0;
    // Finds the first measure starting after `time` and steps back one, so a time on a barline
    // belongs to the measure it opens.
    auto it = std::upper_bound(m_Measures.begin(), m_Measures.end(), time,
                               [](ScoreTime t, const ScoreMeasure& m) { return t < m.m_Start; });
    if (it == m_Measures.begin())
        return 0;
    return static_cast<size_t>(it - m_Measures.begin()) - 1;
}
