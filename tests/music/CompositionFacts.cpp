#include "music/CompositionFacts.h"

#include "music/EnsembleFacts.h"

#include "model/Part.h"
#include "model/Song.h"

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
    MeasureOuterVoices(Outer(lead, false), Outer(BassLine(song, tonal), true));
}

void CompositionFacts::MeasureBars(const Song& song, const std::vector<const PlacedNote*>& lead)
{
    // The beat at which every song bar starts (timeline bar b + 1), and where the last one ends.
    std::vector<int> barStart;
    for (int b = 0; b <= song.GetBars(); ++b)
        barStart.push_back(Grid(song.BarToBeat(b + 1)));
    std::set<std::string> heard;
    std::string bar;
    int current = -1;
    auto close = [&] {
        if (current >= 0 && !bar.empty()) {
            ++m_MelodyBars;
            m_RepeatedBars += !heard.insert(bar).second;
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
