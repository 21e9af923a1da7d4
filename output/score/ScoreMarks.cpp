/*
 * Derives the marks around the staves from the song, its timeline, its measures and the quantized
 * notes. Each Add function appends to the caller's list and leaves what is there alone, so the
 * list as a whole is not sorted by time. Places come from ScoreMeasures, where a part without bars
 * has the start index Count() and must be skipped before At is called. Tempo, swing and dynamics
 * are written only where they differ from the mark before.
 */
#include "output/score/ScoreMarks.h"

#include "model/Part.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "output/score/ScoreMeasures.h"
#include "output/score/ScoreQuantizer.h"

#include <algorithm>
#include <cmath>

namespace {

int TruncatedBpm(double bpm)
{
    // Casting an infinity or NaN to int is undefined, so these leave early.
    if (!std::isfinite(bpm))
        return 1;
    // The fraction is cut, not rounded: 119.9 counts as 119, limits permitting.
    return static_cast<int>(std::clamp(std::trunc(bpm), kMinTempo, kMaxTempo));
}

}  // namespace

std::string UniquePartLetter(int index)
{
    if (index < 0)
        return "?";
    uint32_t code = 'A' + static_cast<uint32_t>(index);
    // Steps over DEL, the C1 controls and the no-break space: index 62 would be 0x7F and becomes
    // 0xA1, written as the bytes C2 A1.
    if (code >= 0x7F)
        code += 0xA1 - 0x7F;
    // Surrogates start here and have no UTF-8 form. Stopping below them also means three bytes are
    // enough for the codes that remain.
    if (code >= 0xD800)
        return "?";
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

void AddRehearsalMarks(const Song& song, const ScoreMeasures& measures, std::vector<ScoreMark>& marks)
{
    const std::vector<size_t>& starts = measures.PartStarts();
    for (size_t p = 0; p < starts.size() && p < song.m_Parts.size(); ++p) {
        if (starts[p] >= measures.Count())
            continue;  // a part without bars
        ScoreMark mark;
        mark.m_Kind = ScoreMark::Kind::Rehearsal;
        // With a pickup, the first part's letter still stands at its first full bar, as the part
        // starts do not count the pickup.
        mark.m_Time = measures.At(starts[p]).m_Start;
        mark.m_Text = UniquePartLetter(song.m_Parts[p]->m_UniquePart);
        marks.push_back(mark);
    }
}

void AddTempoMarks(const Song& song, const Timeline& timeline, const ScoreMeasures& measures,
                   std::vector<ScoreMark>& marks)
{
    if (measures.Count() == 0)
        return;
    struct Change {
        ScoreTime m_Time;
        int m_Bpm;
        int m_PartBpm;
        bool m_Own;  // the part's own tempo at its start
    };
    std::vector<Change> changes;
    for (const Timeline::TempoEvent& e : timeline.FileTempoEvents()) {
        const double factor = song.m_Parts[static_cast<size_t>(e.m_Part)]->m_TempoFactor;
        const int partBpm = TruncatedBpm(song.m_Tempo * factor);
        const int bpm =
            e.m_Mod < 0 ? partBpm
                        : TruncatedBpm(factor * song.m_TempoMods[static_cast<size_t>(e.m_Mod)].m_Factor * song.m_Tempo);
        // Forty ticks make one unit of the score's grid, rounded to the nearest: tick 59 gives 1,
        // tick 60 gives 2. Changes before the written music move to its start, so the tempo in
        // force there is not lost.
        const ScoreTime time = std::max(measures.Start(), (e.m_Tick + 20) / 40);
        if (time >= measures.End())
            continue;
        changes.push_back({time, bpm, partBpm, e.m_Mod < 0});
    }
    // The file plays them in time order; of several at one time the last holds.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.m_Time < b.m_Time; });
    // 0 means that no mark has been made yet; the first one is a metronome mark whatever its
    // origin.
    int current = 0;
    bool slowing = false;
    for (size_t i = 0; i < changes.size(); ++i) {
        // Only the last of a run at one time goes on, which relies on the stable sort keeping the
        // file's order.
        if (i + 1 < changes.size() && changes[i + 1].m_Time == changes[i].m_Time)
            continue;
        const Change& c = changes[i];
        if (current != 0 && c.m_Bpm == current)
            continue;
        ScoreMark mark;
        mark.m_Time = c.m_Time;
        mark.m_Bpm = c.m_Bpm;
        // The part's own tempo is tested before a slowdown, so a slower new part gets a metronome
        // mark and not "rit.". In a part at 120, steps to 110, 100 and 120 give "rit.", a bare
        // tempo and "a tempo"; a rise from 100 to 110 gives a metronome mark and ends the
        // ritardando.
        if (current == 0 || c.m_Own) {
            mark.m_Kind = ScoreMark::Kind::Metronome;
            slowing = false;
        } else if (c.m_Bpm < current) {
            mark.m_Kind = slowing ? ScoreMark::Kind::Tempo : ScoreMark::Kind::Words;
            mark.m_Text = "rit.";
            slowing = true;
        } else if (c.m_Bpm == c.m_PartBpm) {
            mark.m_Kind = ScoreMark::Kind::Words;
            mark.m_Text = "a tempo";
            slowing = false;
        } else {
            mark.m_Kind = ScoreMark::Kind::Metronome;
            slowing = false;
        }
        current = c.m_Bpm;
        marks.push_back(mark);
    }
}

void AddSwingMarks(const std::vector<bool>& swungParts, const ScoreMeasures& measures, std::vector<ScoreMark>& marks)
{
    const std::vector<size_t>& starts = measures.PartStarts();
    bool swung = false;
    for (size_t p = 0; p < swungParts.size() && p < starts.size(); ++p) {
        // A part without bars leaves `swung` as it was, so its change of feel is not written, and
        // the next part is compared with the last one that had bars. Starting from false, a song
        // that is straight throughout gets no mark.
        if (swungParts[p] == swung || starts[p] >= measures.Count())
            continue;
        swung = swungParts[p];
        ScoreMark mark;
        mark.m_Kind = ScoreMark::Kind::Words;
        // The pickup plays in the first part's feel.
        mark.m_Time = p == 0 ? measures.Start() : measures.At(starts[p]).m_Start;
        mark.m_Text = swung ? "Swing" : "Straight";
        marks.push_back(mark);
    }
}

const char* DynamicsForVelocity(double velocity)
{
    // Halfway between the velocities that the marks usually play at
    // (16, 33, 49, 64, 80, 96, 112, 127).
    static const struct {
        double m_Below;
        const char* m_Mark;
    } kMarks[] = {{24.5, "ppp"}, {41, "pp"}, {56.5, "p"}, {72, "mp"}, {88, "mf"}, {104, "f"}, {119.5, "ff"}};
    // The limits ascend, so the first one above the velocity decides: 64 passes 56.5 and stops at
    // 72, "mp". A velocity equal to a limit takes the louder mark.
    for (const auto& m : kMarks)
        if (velocity < m.m_Below)
            return m.m_Mark;
    return "fff";
}

void AddDynamicsMarks(const QuantizedTrack& track, const ScoreMeasures& measures, std::vector<ScoreMark>& marks)
{
    const std::vector<ScoreNote>& notes = track.m_Notes;
    std::string last;
    size_t i = 0;
    size_t measure = 0;  // notes come in time order
    const auto partOf = [&](const ScoreNote& n) {
        // The index is kept between calls and only moves forward, so asking twice about one note
        // is harmless, but unsorted notes would get the wrong part.
        measure = measures.IndexFrom(measure, n.m_Start);
        return measures.At(measure).m_Part;
    };
    while (i < notes.size()) {
        const int part = partOf(notes[i]);
        const ScoreTime first = notes[i].m_Start;
        double sum = 0.0;
        size_t count = 0;
        // The first pass takes the note that gave `part`, so `count` is at least 1 for the
        // division and the outer loop advances.
        for (; i < notes.size() && partOf(notes[i]) == part; ++i) {
            sum += notes[i].m_Velocity;
            ++count;
        }
        // The mean is unweighted by length: velocities 60 and 70 give 65, "mp".
        const std::string mark = DynamicsForVelocity(sum / double(count));
        if (mark == last)
            continue;
        last = mark;
        ScoreMark m;
        m.m_Kind = ScoreMark::Kind::Dynamics;
        m.m_Time = first;
        m.m_Text = mark;
        marks.push_back(m);
    }
}
