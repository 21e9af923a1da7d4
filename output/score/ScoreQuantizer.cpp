#include "output/score/ScoreQuantizer.h"

#include "model/PartLayout.h"
#include "model/Track.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

struct RawNote {
    double m_Start = 0.0;  // beats; swung times already made straight
    double m_End = 0.0;
    int m_Pitch = 0;
    int m_Velocity = 0;
    int m_Part = 0;
};

double Beats(const Time& beatTime)
{
    const double fraction = std::isfinite(beatTime.m_Pos) ? beatTime.m_Pos : 0.0;
    return static_cast<double>(beatTime.m_Bar) + fraction;
}

double Fraction(double beats) { return beats - std::floor(beats); }

double Median(std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
    return values[middle];
}

// Where the second eighth falls in the part's beats, from the off-beat starts:
// > 0 swung there, 0 straight, -1 when the part gives no evidence either way.
// Late-played notes are late on the beat too, so the typical lateness of the
// notes on the beat is taken off the swung place.
double FindSwing(const std::vector<double>& starts)
{
    std::vector<double> onBeat;
    std::vector<double> swung;
    int straight = 0;
    for (double start : starts) {
        const double f = Fraction(start);
        if (f < 0.1)
            onBeat.push_back(f);
        else if (f >= 0.56 && f < 0.73)
            swung.push_back(f);
        else if ((f >= 0.44 && f < 0.56) || (f >= 0.2 && f < 0.31) || (f >= 0.73 && f < 0.81))
            ++straight;
    }
    const int swungCount = static_cast<int>(swung.size());
    if (swungCount >= 2 && swungCount >= 3 * straight)
        return std::clamp(Median(swung) - Median(onBeat), 0.55, 0.75);
    if (straight >= 2)
        return 0.0;
    return -1.0;
}

// A swung beat's time straightened: the first eighth stretched from 0..s to
// 0..0.5, the second from s..1 to 0.5..1.
double Straighten(double beats, double swing)
{
    if (swing <= 0.0)
        return beats;
    const double whole = std::floor(beats);
    const double f = beats - whole;
    const double straight = f < swing ? f * 0.5 / swing : 0.5 + (f - swing) * 0.5 / (1.0 - swing);
    return whole + straight;
}

double DistanceToGrid(double fraction, double step)
{
    const double steps = fraction / step;
    return std::fabs(steps - std::round(steps)) * step;
}

// The beats whose notes fall on thirds of the beat rather than on its sixteenths.
void FindTriplets(const std::vector<RawNote>& notes, QuantizedTrack& out)
{
    size_t i = 0;
    while (i < notes.size()) {
        const double beat = std::floor(notes[i].m_Start);
        double sixteenths = 0.0;
        double thirds = 0.0;
        bool offSixteenths = false;
        size_t k = i;
        for (; k < notes.size() && std::floor(notes[k].m_Start) == beat; ++k) {
            const double f = Fraction(notes[k].m_Start);
            const double d16 = DistanceToGrid(f, 0.25);
            sixteenths += d16;
            thirds += DistanceToGrid(f, 1.0 / 3.0);
            offSixteenths = offSixteenths || d16 > 0.07;
        }
        if (offSixteenths && thirds < 0.5 * sixteenths && beat >= 0 && beat < double(out.m_TripletBeats.size()))
            out.m_TripletBeats[static_cast<size_t>(beat)] = true;
        i = k;
    }
}

ScoreTime GridStep(const QuantizedTrack& track, ScoreTime time)
{
    return track.IsTripletBeat(time / kBeat) ? kTripletEighth : kSixteenth;
}

}  // namespace

ScoreTime QuantizeTime(double beats, const QuantizedTrack& track)
{
    if (!std::isfinite(beats))
        return 0;
    beats = std::clamp(beats, -1e12, 1e12);
    const double whole = std::floor(beats);
    const auto beat = static_cast<int64_t>(whole);
    const ScoreTime step = track.IsTripletBeat(beat) ? kTripletEighth : kSixteenth;
    const auto steps = static_cast<ScoreTime>(std::llround((beats - whole) * kBeat / double(step)));
    return beat * kBeat + steps * step;
}

QuantizedTrack QuantizeTrack(const Track& track, const PartLayout& layout, bool percussion)
{
    QuantizedTrack out;
    const int parts = layout.Parts();
    const int64_t totalBeats = layout.Beats();
    out.m_TripletBeats.assign(static_cast<size_t>(std::max<int64_t>(totalBeats, 0)), false);
    out.m_PartSwing.assign(static_cast<size_t>(parts), 0.0);
    if (parts == 0)
        return out;

    // The part each note starts in; the lead-in bar and anything before it belong to the first.
    std::vector<RawNote> raw;
    raw.reserve(track.m_Notes.size());
    int part = 0;
    for (const Note& note : track.m_Notes) {
        if (note.pitch < 0 || note.pitch > 127)
            continue;  // the MIDI file cannot carry it either
        RawNote r;
        r.m_Start = std::max(0.0, Beats(note.start));  // the file plays earlier notes at its start
        r.m_End = std::max(r.m_Start, Beats(note.end));
        r.m_Pitch = note.pitch;
        r.m_Velocity = note.velocity;
        // Notes come sorted by start: the part only moves forward.
        while (part + 1 < parts && r.m_Start >= double(layout.Span(part + 1).m_Beat))
            ++part;
        while (part > 0 && r.m_Start < double(layout.Span(part).m_Beat))
            --part;
        r.m_Part = part;
        raw.push_back(r);
    }

    // Swing, part by part; a part without off-beat notes keeps the track's swing before it.
    std::vector<double> found(static_cast<size_t>(parts), -1.0);
    {
        std::vector<double> starts;
        size_t i = 0;
        while (i < raw.size()) {
            const int p = raw[i].m_Part;
            starts.clear();
            for (; i < raw.size() && raw[i].m_Part == p; ++i)
                starts.push_back(raw[i].m_Start);
            found[static_cast<size_t>(p)] = FindSwing(starts);
        }
    }
    // Parts before the first with evidence take that one.
    double carried = 0.0;
    for (int p = 0; p < parts; ++p)
        if (found[static_cast<size_t>(p)] >= 0.0) {
            carried = found[static_cast<size_t>(p)];
            break;
        }
    for (int p = 0; p < parts; ++p) {
        if (found[static_cast<size_t>(p)] >= 0.0)
            carried = found[static_cast<size_t>(p)];
        out.m_PartSwing[static_cast<size_t>(p)] = carried;
    }
    for (RawNote& r : raw) {
        const double swing = out.m_PartSwing[static_cast<size_t>(r.m_Part)];
        r.m_Start = Straighten(r.m_Start, swing);
        r.m_End = std::max(r.m_Start, Straighten(r.m_End, swing));
    }
    // Straightening keeps the order within a part; across parts it may not.
    const auto byStart = [](const RawNote& a, const RawNote& b) { return a.m_Start < b.m_Start; };
    if (!std::is_sorted(raw.begin(), raw.end(), byStart))
        std::stable_sort(raw.begin(), raw.end(), byStart);
    FindTriplets(raw, out);

    const ScoreTime songEnd = totalBeats * kBeat;
    std::vector<ScoreNote>& notes = out.m_Notes;
    notes.reserve(raw.size());
    for (const RawNote& r : raw) {
        ScoreNote n;
        n.m_Start = std::max<ScoreTime>(0, QuantizeTime(r.m_Start, out));
        if (n.m_Start >= songEnd)
            continue;  // in the closing bars, after the last written measure
        n.m_End = percussion ? n.m_Start : QuantizeTime(r.m_End, out);
        n.m_End = std::min(std::max(n.m_End, n.m_Start + GridStep(out, n.m_Start)), songEnd);
        n.m_Pitch = r.m_Pitch;
        n.m_Velocity = r.m_Velocity;
        notes.push_back(n);
    }
    const auto byStartAndPitch = [](const ScoreNote& a, const ScoreNote& b) {
        return a.m_Start != b.m_Start ? a.m_Start < b.m_Start : a.m_Pitch < b.m_Pitch;
    };
    if (!std::is_sorted(notes.begin(), notes.end(), byStartAndPitch))
        std::sort(notes.begin(), notes.end(), byStartAndPitch);
    // One key struck twice at once is one note; a key struck again cuts the sound before it.
    {
        std::vector<ScoreNote> kept;
        kept.reserve(notes.size());
        std::array<size_t, 128> lastOfKey;
        lastOfKey.fill(SIZE_MAX);
        for (const ScoreNote& n : notes) {
            const size_t last = lastOfKey[static_cast<size_t>(n.m_Pitch)];
            if (last != SIZE_MAX) {
                ScoreNote& before = kept[last];
                if (before.m_Start == n.m_Start) {
                    before.m_End = std::max(before.m_End, n.m_End);
                    continue;
                }
                before.m_End = std::min(before.m_End, n.m_Start);
            }
            lastOfKey[static_cast<size_t>(n.m_Pitch)] = kept.size();
            kept.push_back(n);
        }
        notes.swap(kept);
    }
    if (percussion)
        return out;

    // Ends against the next start of the track.
    size_t next = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (next <= i)
            next = i + 1;
        while (next < notes.size() && notes[next].m_Start == notes[i].m_Start)
            ++next;
        ScoreNote& n = notes[i];
        const ScoreTime length = n.m_End - n.m_Start;
        if (next < notes.size()) {
            const ScoreTime following = notes[next].m_Start;
            if (n.m_End < following && following - n.m_End <= std::max(kSixteenth, length / 4)) {
                n.m_End = following;
                continue;
            }
            if (n.m_End > following && n.m_End - following <= kSixteenth) {
                n.m_End = following;
                continue;
            }
        }
        // Followed by a rest: a note of an eighth or more ends on an eighth (never
        // past the next start), so that a short stab reads as an eighth, not as a
        // dotted eighth and a sixteenth rest.
        if (length >= kEighth && !out.IsTripletBeat(n.m_End / kBeat) && !out.IsTripletBeat(n.m_Start / kBeat)) {
            ScoreTime rounded = (n.m_End + kEighth / 2) / kEighth * kEighth;
            if (rounded > n.m_End && next < notes.size())
                rounded = std::max(n.m_End, std::min(rounded, notes[next].m_Start));
            if (rounded > n.m_Start)
                n.m_End = std::min(rounded, songEnd);
        }
    }
    return out;
}
