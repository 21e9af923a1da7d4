#include "music/CompositionFacts.h"

#include "music/EnsembleFacts.h"

#include "model/HarmonicEvent.h"
#include "model/Part.h"
#include "model/Song.h"
#include "model/UniquePart.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

// Twelfths of a beat: straight and triplet eighths and sixteenths all lie on it.
int Grid(double beat) { return static_cast<int>(std::lround(beat * 12)); }

int PitchClass(int v) { return ((v % 12) + 12) % 12; }

int Sign(int v) { return (v > 0) - (v < 0); }

// A voice as the ear follows it: the pitch of its latest attack, held while
// the note sounds and across a gap shorter than `bridge` (an articulation,
// not a rest).
struct Voice {
    std::vector<const PlacedNote*> notes;
    int bridge = 0;  // in twelfths
    size_t next = 0;

    // The pitch at grid time t (times asked in ascending order), or -1.
    int At(int t)
    {
        while (next < notes.size() && Grid(notes[next]->start) <= t)
            ++next;
        if (next == 0)
            return -1;
        const PlacedNote* n = notes[next - 1];
        return t < Grid(n->end) + bridge ? n->pitch : -1;
    }
};

// Of notes struck together, the one an outer voice is heard on: the lowest
// for the bass, the highest for the tune.
std::vector<const PlacedNote*> Outer(const std::vector<const PlacedNote*>& notes, bool lowest)
{
    std::vector<const PlacedNote*> outer;
    for (const PlacedNote* n : notes) {
        if (!outer.empty() && Grid(outer.back()->start) == Grid(n->start)) {
            if (lowest ? n->pitch < outer.back()->pitch : n->pitch > outer.back()->pitch)
                outer.back() = n;
            continue;
        }
        outer.push_back(n);
    }
    return outer;
}

// The bass a listener follows in a piano's left hand: for every chord of the
// harmony, the lowest note the hand strikes while the chord lasts, held to
// the chord's end or until a lower one is struck. (Broken chords and Alberti
// figures strike their upper notes alone; they are not the bass.)
std::vector<PlacedNote> HandBass(const Song& song, const std::vector<const PlacedNote*>& hand)
{
    std::vector<double> changes;
    for (int i = 0; i < song.GetParts(); ++i) {
        const UniquePart* u = song.PartUniquePart(i);
        if (!u)
            continue;
        const double start = song.BarToBeat(song.GetPartStartBar(i) + 1);
        for (const HarmonicEvent& h : u->m_Harmony)
            changes.push_back(start + h.start.m_Bar * u->m_Metrum + h.start.m_Pos);
        changes.push_back(song.BarToBeat(song.GetPartEndBar(i) + 1));
    }
    std::sort(changes.begin(), changes.end());
    std::vector<PlacedNote> bass;
    size_t c = 0;
    double chordEnd = -1;
    for (const PlacedNote* n : hand) {
        // Humanized attacks come a little late: a note struck just after a change belongs to the new chord.
        while (c < changes.size() && changes[c] <= n->start + 1.0 / 24) {
            chordEnd = -1;
            ++c;
        }
        const double end = c < changes.size() ? changes[c] : n->end;
        if (chordEnd < 0 || n->pitch < bass.back().pitch) {
            if (chordEnd >= 0)
                bass.back().end = n->start;
            PlacedNote b = *n;
            b.end = std::max(end, n->end);
            bass.push_back(b);
            chordEnd = end;
        }
    }
    return bass;
}

}  // namespace

CompositionFacts::CompositionFacts(const Song& song, const SongFacts& facts)
{
    std::vector<PlacedNote> tonal;
    for (const PlacedNote& n : facts.Notes())
        if (n.channel != 9)
            tonal.push_back(n);
    std::sort(tonal.begin(), tonal.end(), [](const PlacedNote& a, const PlacedNote& b) { return a.start < b.start; });
    std::vector<const PlacedNote*> lead;
    for (const PlacedNote& n : tonal)
        if (song.m_Tracks[n.track].m_Name == "Lead")
            lead.push_back(&n);
    if (lead.empty())
        return;
    MeasureBars(song, lead);
    MeasureBreathing(song, lead);
    MeasureShape(lead);
    bool bassTrack = false;
    for (const Track& t : song.m_Tracks)
        bassTrack = bassTrack || t.m_Name.rfind("Bass", 0) == 0;
    if (bassTrack) {
        MeasureOuterVoices(Outer(lead, false), Outer(BassLine(song, tonal), true));
    } else {
        std::vector<const PlacedNote*> hand;
        for (const PlacedNote& n : tonal)
            if (song.m_Tracks[n.track].m_Name != "Lead" && song.m_Tracks[n.track].m_Name != "Counter")
                hand.push_back(&n);
        const std::vector<PlacedNote> low = HandBass(song, hand);
        std::vector<const PlacedNote*> line;
        for (const PlacedNote& n : low)
            line.push_back(&n);
        MeasureOuterVoices(Outer(lead, false), line);
    }
}

void CompositionFacts::MeasureBars(const Song& song, const std::vector<const PlacedNote*>& lead)
{
    // The beat at which every song bar starts (timeline bar b + 1), and where the last one ends.
    std::vector<int> barStart;
    for (int b = 0; b <= song.GetBars(); ++b)
        barStart.push_back(Grid(song.BarToBeat(b + 1)));
    // Which parts play a section heard before.
    std::vector<bool> isReturn;
    std::set<int> sections;
    for (int i = 0; i < song.GetParts(); ++i)
        isReturn.push_back(!sections.insert(song.m_Parts[i]->m_UniquePart).second);
    std::set<std::string> heard;        // every bar so far
    std::set<std::string> heardInPart;  // the bars of the part being read
    std::string bar;
    int current = -1;
    int currentPart = -1;
    auto close = [&] {
        if (current >= 0 && !bar.empty()) {
            ++m_MelodyBars;
            const bool again = !heard.insert(bar).second;
            m_RepeatedBars += again;
            m_RepeatedInside += again && !heardInPart.insert(bar).second;
            if (currentPart >= 0 && currentPart < static_cast<int>(isReturn.size()) && isReturn[currentPart]) {
                ++m_ReturnBars;
                m_RepeatedInReturns += again;
            }
            heardInPart.insert(bar);
        }
        bar.clear();
    };
    for (const PlacedNote* n : lead) {
        const int t = Grid(n->start);
        const auto it = std::upper_bound(barStart.begin(), barStart.end(), t);
        const int b = static_cast<int>(it - barStart.begin()) - 1;  // -1: the lead-in bar
        if (b != current) {
            close();
            current = b;
            if (n->part != currentPart)
                heardInPart.clear();
            currentPart = n->part;
        }
        if (b < 0 || b >= song.GetBars())
            continue;
        bar += std::to_string(t - barStart[b]) + ":" + std::to_string(n->pitch) + " ";
    }
    close();
}

void CompositionFacts::MeasureBreathing(const Song& song, const std::vector<const PlacedNote*>& lead)
{
    for (int i = 0; i < song.GetParts(); ++i)
        if (song.m_Parts[i]->m_ArrHint != 0)
            m_MelodicBars += song.GetPartEndBar(i) - song.GetPartStartBar(i);
    for (size_t i = 0; i < lead.size(); ++i) {
        ++m_Lengths[Grid(lead[i]->end) - Grid(lead[i]->start)];
        if (i > 0 && Grid(lead[i]->start) - Grid(lead[i - 1]->end) >= 6)
            ++m_Rests;
    }
}

void CompositionFacts::MeasureShape(const std::vector<const PlacedNote*>& lead)
{
    for (size_t i = 1; i < lead.size(); ++i) {
        if (lead[i]->part != lead[i - 1]->part)
            continue;
        const int d = lead[i]->pitch - lead[i - 1]->pitch;
        ++m_Moves;
        ++m_Intervals[d];
        if (d != 0 && std::abs(d) <= 2) {
            ++m_Steps;
            m_StepsDown += d < 0;
        } else if (std::abs(d) >= 5) {
            ++m_Leaps;
            m_LeapsUp += d > 0;
        }
    }
}

void CompositionFacts::MeasureOuterVoices(const std::vector<const PlacedNote*>& lead,
                                          const std::vector<const PlacedNote*>& bass)
{
    // The lead's line breaks at a rest of an eighth; the bass is followed
    // across the gaps of a detached or broken-chord accompaniment, up to a beat.
    Voice top{lead, 5};
    Voice low{bass, 12};
    std::vector<int> times;
    for (const PlacedNote* n : lead)
        times.push_back(Grid(n->start));
    for (const PlacedNote* n : bass)
        times.push_back(Grid(n->start));
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    int previousTop = -1, previousLow = -1;
    for (int t : times) {
        const int upper = top.At(t);
        const int lower = low.At(t);
        if (upper >= 0 && lower >= 0 && previousTop >= 0 && previousLow >= 0 &&
            (upper != previousTop || lower != previousLow)) {
            ++m_Motions;
            const int interval = PitchClass(upper - lower);
            const bool similar =
                Sign(upper - previousTop) != 0 && Sign(upper - previousTop) == Sign(lower - previousLow);
            if (similar && (interval == 0 || interval == 7) && interval == PitchClass(previousTop - previousLow)) {
                ++(interval == 7 ? m_Fifths : m_Octaves);
                if (m_FirstParallel.empty())
                    m_FirstParallel = std::string(interval == 7 ? "fifths " : "octaves ") +
                                      std::to_string(previousTop) + "/" + std::to_string(previousLow) + " -> " +
                                      std::to_string(upper) + "/" + std::to_string(lower) + " at beat " +
                                      std::to_string(t / 12.0);
            }
        }
        previousTop = upper;
        previousLow = lower;
    }
}
