#pragma once
// The score's measures: one per song bar, numbered from 1, each as long as its
// part's metrum, and, when notes sound in the lead-in bar (an upbeat to the
// first bar), that bar's end first as an implicit pickup measure numbered 0.
#include "output/score/ScoreTime.h"

#include <cstddef>
#include <vector>

class PartLayout;

struct ScoreMeasure {
    int m_Number = 1;        // as written: 1 for the first song bar, 0 for the pickup
    bool m_Pickup = false;   // the end of the lead-in bar, an implicit measure
    int m_Part = 0;          // the song part it belongs to (the pickup: the first)
    int m_BarInPart = 0;     // 0 for a part's first bar (the pickup: -1)
    int m_Metrum = 4;        // beats of the time signature
    ScoreTime m_Start = 0;   // on the score's grid, from the start of the lead-in bar
    ScoreTime m_Length = 0;  // the time signature's length; a pickup's is shorter or equal
};

class ScoreMeasures {
public:
    ScoreMeasures() = default;
    // `pickupFrom`: where the first note of the lead-in bar lies (negative for
    // none); the pickup then starts at the beat it falls in.
    ScoreMeasures(const PartLayout& layout, ScoreTime pickupFrom);

    size_t Count() const { return m_Measures.size(); }
    const ScoreMeasure& At(size_t i) const { return m_Measures[i]; }
    const std::vector<ScoreMeasure>& All() const { return m_Measures; }
    // Where the written music starts and ends (the end of the last song bar).
    ScoreTime Start() const { return m_Measures.empty() ? 0 : m_Measures.front().m_Start; }
    ScoreTime End() const { return m_End; }
    // The measure that holds a time in Start()..End(); times outside give the first or last.
    size_t IndexAt(ScoreTime time) const;
    // The same for a time at or after the start of measure `from`, walking on from
    // there: for times in order, each found where the one before it was.
    size_t IndexFrom(size_t from, ScoreTime time) const
    {
        while (from + 1 < m_Measures.size() && m_Measures[from + 1].m_Start <= time)
            ++from;
        return from;
    }
    // Where each song part's first measure is, by part; Count() for a part without bars.
    const std::vector<size_t>& PartStarts() const { return m_PartStarts; }

private:
    std::vector<ScoreMeasure> m_Measures;
    std::vector<size_t> m_PartStarts;
    ScoreTime m_End = 0;
};
