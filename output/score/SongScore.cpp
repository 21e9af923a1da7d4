/*
 * Builds the whole score in one constructor. The tracks are quantized first, because the measures
 * need to know whether any note sounds in the lead-in bar. Keys and chord symbols follow, the
 * chords placed by the measures, and then each track is turned into a part with staves, voices and
 * marks. Marks for the whole song go to the first part, chord marks to the first track off the
 * drum channel. After that the object only answers lookups.
 */
#include "output/score/SongScore.h"

#include "model/HarmonicEvent.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/Timeline.h"
#include "model/UniquePart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Channels count from 0 here, so this is the one MIDI users know as channel 10.
constexpr int kDrumChannel = 9;

// The clef that needs the fewest ledger lines for the notes: the treble staff
// holds E4..F5, the bass staff G2..A3.
ClefKind ClefForRange(const std::vector<ScoreNote>& notes)
{
    // The cost is the semitones by which notes lie outside each staff. A lone middle C (60) costs
    // 64 - 60 = 4 in the treble and 60 - 57 = 3 in the bass, so it gets the bass clef.
    long long treble = 0;
    long long bass = 0;
    for (const ScoreNote& n : notes) {
        treble += std::max(0, 64 - n.m_Pitch) + std::max(0, n.m_Pitch - 77);
        bass += std::max(0, 43 - n.m_Pitch) + std::max(0, n.m_Pitch - 57);
    }
    // A tie goes to the treble clef, and so does a track without notes.
    return bass < treble ? ClefKind::Bass : ClefKind::Treble;
}

// Where the earliest note of any track lies, when it sounds in the lead-in bar.
ScoreTime PickupStart(const std::vector<QuantizedTrack>& tracks, const PartLayout& layout)
{
    if (layout.Parts() == 0)
        return -1;
    // The lead-in bar has the length of a bar of the first song part: 4 beats make 48 divisions.
    const ScoreTime leadIn = ScoreTime{layout.Span(0).m_Metrum} * kBeat;
    // -1 means no pickup. Notes are sorted by start, so looking at the first of each track is
    // enough.
    ScoreTime first = -1;
    for (const QuantizedTrack& t : tracks)
        if (!t.m_Notes.empty() && t.m_Notes.front().m_Start < leadIn)
            first = first < 0 ? t.m_Notes.front().m_Start : std::min(first, t.m_Notes.front().m_Start);
    return first;
}

// Compares times alone, so only a stable sort keeps marks of one time in the order they were
// added.
bool SortedMarks(const ScoreMark& a, const ScoreMark& b) { return a.m_Time < b.m_Time; }

}  // namespace

SongScore::SongScore(const Song& song) : SongScore(song, Timeline(song)) {}

SongScore::SongScore(const Song& song, const Timeline& timeline)
{
    const PartLayout& layout = song.Layout();
    const int songParts = layout.Parts();

    // Parallel to the song's tracks: entry t is moved into the score part of track t further down,
    // so PickupStart has to read it before that.
    std::vector<QuantizedTrack> quantized;
    quantized.reserve(song.m_Tracks.size());
    for (const Track& track : song.m_Tracks)
        quantized.push_back(QuantizeTrack(track, layout, track.m_Channel == kDrumChannel));
    m_Measures = ScoreMeasures(layout, PickupStart(quantized, layout));

    // Each key is made with the fifths of the one before it, so the parts must be taken in order;
    // the first is given 0.
    int previousFifths = 0;
    for (int p = 0; p < songParts; ++p) {
        const Part& part = *song.m_Parts[static_cast<size_t>(p)];
        m_Keys.emplace_back(part.m_Transpose, part.m_Scale, previousFifths);
        previousFifths = m_Keys.back().Key().m_Fifths;
    }

    // The chord symbols, part by part at their place in it.
    for (int p = 0; p < songParts; ++p) {
        const UniquePart* unique = song.PartUniquePart(p);
        const size_t first = m_Measures.PartStarts()[static_cast<size_t>(p)];
        if (!unique || first >= m_Measures.Count())
            continue;
        const PartSpan& span = layout.Span(p);
        const ScoreTime start = m_Measures.At(first).m_Start;
        // The part ends here, exclusive: 4 bars of 3 beats are 4 * 3 * 12 = 144 divisions after
        // its start.
        const ScoreTime end = start + ScoreTime{span.m_Bars} * span.m_Metrum * kBeat;
        for (const HarmonicEvent& h : unique->m_Harmony) {
            // The finite check has to be here, since the clamp below would let a NaN through to
            // llround.
            if (!std::isfinite(h.start.m_Pos) || h.start.m_Bar < 0 || h.start.m_Bar >= span.m_Bars)
                continue;
            // The clamp keeps the product within the range of llround. In 4/4, bar 1 at position
            // 2.3 is beat 6.3, which is 25.2 sixteenths and rounds to 25, or 75 divisions.
            const double beats = double(h.start.m_Bar) * span.m_Metrum + std::clamp(h.start.m_Pos, -1e6, 1e6);
            const ScoreTime time = start + std::llround(beats * kBeat / double(kSixteenth)) * kSixteenth;
            // Rounding can push a chord out of its part: position 3.9 in a last bar of 4 beats
            // lands on the end, and is dropped.
            if (time < start || time >= end)
                continue;
            ChordSymbol symbol = MakeChordSymbol(h, m_Keys[static_cast<size_t>(p)]);
            symbol.m_Time = time;
            symbol.m_Part = p;
            m_Chords.push_back(std::move(symbol));
        }
    }
    // Must be stable: the step after this relies on chords of one time still being in the order
    // they were added.
    std::stable_sort(m_Chords.begin(), m_Chords.end(),
                     [](const ChordSymbol& a, const ChordSymbol& b) { return a.m_Time < b.m_Time; });
    // Of several chords at one time the one added last holds (as it does for the melody).
    {
        std::vector<ChordSymbol> kept;
        kept.reserve(m_Chords.size());
        for (ChordSymbol& c : m_Chords) {
            if (!kept.empty() && kept.back().m_Time == c.m_Time)
                kept.back() = std::move(c);
            else
                kept.push_back(std::move(c));
        }
        // From here on m_Chords must not grow, shrink or be reordered, because the chord marks
        // made below keep pointers to its elements.
        m_Chords.swap(kept);
    }

    std::vector<bool> swungParts(static_cast<size_t>(songParts), false);
    int harmonyPart = -1;
    for (size_t t = 0; t < song.m_Tracks.size(); ++t) {
        const Track& track = song.m_Tracks[t];
        ScorePart part;
        part.m_Name = track.m_Name.empty() ? "Track " + std::to_string(t + 1) : track.m_Name;
        part.m_Program = track.m_Program;
        part.m_Channel = track.m_Channel;
        part.m_Volume = track.m_Volume;
        part.m_Pan = track.m_Pan;
        part.m_Notes = std::move(quantized[t]);
        // Refers into the local part, so it must not be used once the part has been moved into
        // m_Parts.
        const std::vector<ScoreNote>& notes = part.m_Notes.m_Notes;
        if (track.m_Channel == kDrumChannel) {
            part.m_Kind = StaffKind::Percussion;
            for (const ScoreNote& n : notes)
                part.m_DrumKeys.push_back(n.m_Pitch);
            std::sort(part.m_DrumKeys.begin(), part.m_DrumKeys.end());
            part.m_DrumKeys.erase(std::unique(part.m_DrumKeys.begin(), part.m_DrumKeys.end()), part.m_DrumKeys.end());
        } else {
            if (harmonyPart < 0)
                harmonyPart = static_cast<int>(t);
            // Keyboards get a grand staff, other programs the clef ClefForProgram gives them; the
            // range of the notes decides only when it returns false.
            if (IsKeyboardProgram(track.m_Program)) {
                part.m_Kind = StaffKind::Grand;
                part.m_Split = GrandStaffSplit(notes);
            } else if (!ClefForProgram(track.m_Program, part.m_Clef)) {
                part.m_Clef = ClefForRange(notes);
            }
        }
        // Kind and split must be settled by now, as they decide which staff a note goes to.
        part.m_Voices = MakeVoices(part.m_Notes, part.m_Kind, part.m_Split);
        // (Notes are only kept inside the measures: without measures there are none.)
        if (m_Measures.Count() > 0)
            AddDynamicsMarks(part.m_Notes, m_Measures, part.m_Marks);
        // Carried from note to note, so the search need not begin again at the first measure. A
        // song part counts as swung only if a track with swing there also has a note starting in
        // it.
        size_t measure = 0;  // notes come in time order
        for (const ScoreNote& n : notes) {
            measure = m_Measures.IndexFrom(measure, n.m_Start);
            const int p = m_Measures.At(measure).m_Part;
            if (part.m_Notes.m_PartSwing[static_cast<size_t>(p)] > 0.0)
                swungParts[static_cast<size_t>(p)] = true;
        }
        m_Parts.push_back(std::move(part));
    }

    if (!m_Parts.empty()) {
        std::vector<ScoreMark>& top = m_Parts.front().m_Marks;
        AddRehearsalMarks(song, m_Measures, top);
        AddTempoMarks(song, timeline, m_Measures, top);
        AddSwingMarks(swungParts, m_Measures, top);
        // When all tracks are drums harmonyPart is still -1, and the chords go to the first part.
        std::vector<ScoreMark>& chords = m_Parts[static_cast<size_t>(std::max(harmonyPart, 0))].m_Marks;
        for (const ChordSymbol& c : m_Chords) {
            ScoreMark mark;
            mark.m_Kind = ScoreMark::Kind::Chord;
            mark.m_Time = c.m_Time;
            mark.m_Chord = &c;
            chords.push_back(mark);
        }
    }
    // At equal times the order of adding stays: dynamics, then rehearsal, tempo and swing marks,
    // then chords.
    for (ScorePart& part : m_Parts)
        std::stable_sort(part.m_Marks.begin(), part.m_Marks.end(), SortedMarks);
}

const KeySpelling& SongScore::KeyOf(int part) const
{
    if (part < 0 || static_cast<size_t>(part) >= m_Keys.size())
        return m_NoKey;
    return m_Keys[static_cast<size_t>(part)];
}

// Finds the first chord after the time and steps back one: with chords at 0 and 48, time 47 gives
// the first and 48 the second. A chord of an earlier song part does not carry over, so the result
// is null until the part's own first chord.
const ChordTones* SongScore::ChordAt(int part, ScoreTime time) const
{
    auto it = std::upper_bound(m_Chords.begin(), m_Chords.end(), time,
                               [](ScoreTime t, const ChordSymbol& c) { return t < c.m_Time; });
    if (it == m_Chords.begin())
        return nullptr;
    --it;
    return it->m_Part == part ? &it->m_Tones : nullptr;
}
