/*
 * Turns a finished song into figures and fault messages that tests can compare with bounds. The
 * constructor does all the work: it lays the parts out in beats, flattens the tracks' notes into
 * one list, then runs the checks and measurements over that list. Faults gather as text while the
 * other results are counters, extremes and strings. The track check also collects the lead notes,
 * which the lead, ending and counter-melody steps read, so it has to run before them.
 */
#include "music/SongFacts.h"

#include "base/Scale.h"
#include "model/HarmonicEvent.h"
#include "model/Part.h"
#include "model/Pitch.h"
#include "model/Song.h"
#include "model/UniquePart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>

namespace {

// For track notes m_Bar holds whole beats and not bars, so the sum is a position in beats.
double Beat(const Time& t) { return t.m_Bar + t.m_Pos; }

// Uses 480 ticks per beat and drops the fraction of a tick: beat 2 plus 0.5 gives 960 + 240 =
// 1200.
int Tick(const Time& t) { return t.m_Bar * 480 + static_cast<int>(t.m_Pos * 480); }

bool IsDrums(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "drums";
}

bool IsBass(const std::string& name) { return name.rfind("Bass", 0) == 0; }

// The second modulo keeps negative input in 0..11, where % alone would not: -1 gives 11.
int PitchClass(int v) { return ((v % 12) + 12) % 12; }

// The pitch classes of a chord in a part's key and scale.
std::set<int> ChordClasses(const HarmonicEvent& h, const Part& p)
{
    std::set<int> classes;
    for (int n = 0; n < h.ComponentCount(); ++n)
        classes.insert(PitchClass(p.m_Transpose + ChordComponentSemitone(h, n, *p.m_Scale)));
    return classes;
}

// A start within a sixteenth of a whole beat counts as on that beat: the
// humanized renderings play a few milliseconds late.
constexpr double kBeatTolerance = 1.0 / 16;

}  // namespace

// The song is only borrowed while the constructor runs. InScale and ChordPitchClasses read it
// through m_Song, so they can be called only until the pointer is cleared at the end; later
// readers get the stored results.
SongFacts::SongFacts(const Song& song) : m_Song(&song)
{
    for (int i = 0; i < song.GetParts(); ++i) {
        m_PartStartBeat.push_back(song.BarToBeat(song.GetPartStartBar(i) + 1));
        m_PartEndBeat.push_back(song.BarToBeat(song.GetPartEndBar(i) + 1));
        // One letter per part, the same letter for a returning unique part: indices 0, 1, 0 give
        // "ABA".
        m_Form += static_cast<char>('A' + song.m_Parts[i]->m_UniquePart);
    }
    for (size_t t = 0; t < song.m_Tracks.size(); ++t) {
        for (const Note& n : song.m_Tracks[t].m_Notes) {
            PlacedNote p;
            p.track = static_cast<int>(t);
            p.channel = song.m_Tracks[t].m_Channel;
            p.start = Beat(n.start);
            p.end = Beat(n.end);
            p.startTick = Tick(n.start);
            p.endTick = Tick(n.end);
            p.pitch = n.pitch;
            p.velocity = n.velocity;
            p.part = PartAt(p.start);
            m_Notes.push_back(p);
        }
    }
    CheckTracks();
    CheckOverlaps();
    MeasureLead();
    CheckEnding();
    MeasureCounterMelodies();
    std::string all;
    for (const PlacedNote& n : m_Notes)
        all += std::to_string(n.track) + ":" + std::to_string(n.startTick) + "-" + std::to_string(n.endTick) + ":" +
               std::to_string(n.pitch) + "/" + std::to_string(n.velocity) + " ";
    // std::hash promises equal values for equal text only within one run of a program, so this
    // must not be stored as an expected value.
    m_Hash = std::hash<std::string>()(all);
    m_Song = nullptr;
}

// Picks the last part that starts at or before the beat. A beat on a boundary belongs to the later
// part, and one before the first start falls to part 0.
int SongFacts::PartAt(double beat) const
{
    int part = 0;
    for (size_t i = 1; i < m_PartStartBeat.size(); ++i)
        if (beat >= m_PartStartBeat[i])
            part = static_cast<int>(i);
    return part;
}

bool SongFacts::InScale(int part, int midi) const
{
    const Part& p = *m_Song->m_Parts[part];
    if (!p.m_Scale)
        return false;
    // The steps are indexed from the key note: with a transpose of 2, pitch 61 looks up step 59
    // mod 12 = 11.
    return p.m_Scale->m_Steps[PitchClass(midi - p.m_Transpose)];
}

std::set<int> SongFacts::ChordPitchClasses(int part, double beat) const
{
    const Part& p = *m_Song->m_Parts[part];
    const UniquePart* u = m_Song->PartUniquePart(part);
    if (!u || !p.m_Scale || u->m_Harmony.empty())
        return {};
    // The part-relative time of the beat, as the melody script saw it.
    const int metrum = u->m_Metrum;
    const double relative = beat - m_PartStartBeat[part];
    Time t;
    if (relative < 0) {
        t = CreateTime(0, relative);
    } else {
        // Here m_Bar does count bars, unlike in track notes: 9.5 beats into a part of metrum 4 is
        // bar 2, position 1.5.
        const int bar = static_cast<int>(std::floor(relative / metrum));
        t = CreateTime(bar, relative - bar * metrum);
    }
    return ChordClasses(u->m_Harmony[HarmonicInForce(u->m_Harmony, t)], p);
}

void SongFacts::CheckTracks()
{
    std::map<int, int> perTrack;
    for (const PlacedNote& n : m_Notes)
        ++perTrack[n.track];
    for (size_t t = 0; t < m_Song->m_Tracks.size(); ++t) {
        const Track& track = m_Song->m_Tracks[t];
        if (perTrack[static_cast<int>(t)] == 0)
            m_Faults.push_back("track \"" + track.m_Name + "\" has no notes");
        const bool drums = IsDrums(track.m_Name);
        // Faults both ways round: drums off channel 9, and another track on it.
        if (drums != (track.m_Channel == 9))
            m_Faults.push_back("track \"" + track.m_Name + "\" on channel " + std::to_string(track.m_Channel));
        for (const Note& n : track.m_Notes) {
            if (drums) {
                if (n.pitch < 35 || n.pitch > 81)
                    m_Faults.push_back("drum key " + std::to_string(n.pitch) + " is no General MIDI drum");
                continue;
            }
            const int part = PartAt(Beat(n.start));
            ++m_TonalNotes;
            // Adds 0 or 1; a note in a part without a scale counts as outside it.
            m_TonalInScale += InScale(part, n.pitch);
            if (IsBass(track.m_Name)) {
                m_HasBass = true;
                m_BassLowest = std::min(m_BassLowest, n.pitch);
                m_BassHighest = std::max(m_BassHighest, n.pitch);
            }
            if (n.velocity == 0)
                m_Faults.push_back("track \"" + track.m_Name + "\" has a note of velocity 0 (a note off)");
        }
        if (track.m_Name == "Lead") {
            for (const PlacedNote& n : m_Notes) {
                if (n.track != static_cast<int>(t))
                    continue;
                // Keeps the track's own note order, on which the interval count and the choice of
                // the last lead note depend.
                m_Lead.push_back(n);
                // "No Melody" parts are silent but for the pick-up into the next part.
                if (m_Song->m_Parts[n.part]->m_ArrHint == 0 && n.start < m_PartEndBeat[n.part] - 1)
                    m_Faults.push_back("the lead plays at beat " + std::to_string(n.start) + " in part " +
                                       std::to_string(n.part) + ", which has no melody");
            }
        }
    }
}

void SongFacts::CheckOverlaps()
{
    // Grouped by channel and not by track, because two tracks on one channel share its keys.
    std::map<std::pair<int, int>, std::vector<const PlacedNote*>> byKey;
    for (const PlacedNote& n : m_Notes)
        byKey[{n.channel, n.pitch}].push_back(&n);
    for (auto& [key, notes] : byKey) {
        std::sort(notes.begin(), notes.end(), [](auto a, auto b) { return a->startTick < b->startTick; });
        for (size_t i = 1; i < notes.size(); ++i) {
            // Neighbours in start order are enough to find whether a key overlaps at all. A note
            // starting on the very tick the previous one ends is allowed, and one fault per key is
            // reported.
            if (notes[i]->startTick < notes[i - 1]->endTick) {
                m_Faults.push_back("channel " + std::to_string(key.first) + " pitch " + std::to_string(key.second) +
                                   ": a note at tick " + std::to_string(notes[i]->startTick) +
                                   " starts before the one at tick " + std::to_string(notes[i - 1]->startTick) +
                                   " has ended");
                break;
            }
        }
    }
}

void SongFacts::MeasureLead()
{
    for (size_t i = 0; i < m_Lead.size(); ++i) {
        const PlacedNote& n = m_Lead[i];
        m_Melody += std::to_string(n.pitch) + " ";
        m_LeadLowest = std::min(m_LeadLowest, n.pitch);
        m_LeadHighest = std::max(m_LeadHighest, n.pitch);
        const double nearest = std::round(n.start);
        if (std::fabs(n.start - nearest) <= kBeatTolerance) {
            ++m_LeadOnBeat;
            // The part is looked up again from the rounded beat: a note at 15.95 is judged by the
            // chord at 16, even when a new part begins there. An empty chord set counts the note
            // as on the beat but not as a chord tone.
            const auto chord = ChordPitchClasses(PartAt(nearest), nearest);
            m_LeadOnBeatChordTones += chord.count(PitchClass(n.pitch)) > 0;
        }
        if (i > 0) {
            ++m_LeadIntervals;
            // Leaps of 15 semitones or more count as wide, in either direction.
            m_LeadWide += std::abs(n.pitch - m_Lead[i - 1].pitch) > 14;
        }
    }
}

void SongFacts::MeasureCounterMelodies()
{
    for (size_t t = 0; t < m_Song->m_Tracks.size(); ++t) {
        const std::string& name = m_Song->m_Tracks[t].m_Name;
        if (name != "Counter" && name != "Violin II")
            continue;
        for (const PlacedNote& n : m_Notes) {
            if (n.track != static_cast<int>(t))
                continue;
            // The lead note sounding when the counter note begins (both may be humanized late).
            const PlacedNote* lead = nullptr;
            // There is no early exit, so the last matching lead note in the list wins.
            for (const PlacedNote& l : m_Lead)
                if (l.start <= n.start + 0.05 && n.start < l.end)
                    lead = &l;
            if (!lead)
                continue;
            ++m_CounterWithLead;
            const int under = PitchClass(lead->pitch - n.pitch);
            // Counts thirds and sixths below the lead, octaves folded away: 72 over 56 is 16,
            // which folds to 4. The direct pitch comparison is needed because a counter note above
            // the lead could fold to the same classes.
            m_CounterUnder += lead->pitch > n.pitch && (under == 3 || under == 4 || under == 8 || under == 9);
        }
    }
}

void SongFacts::CheckEnding()
{
    const int last = m_Song->GetParts() - 1;
    if (last < 0)
        return;
    const UniquePart* u = m_Song->PartUniquePart(last);
    const Part& p = *m_Song->m_Parts[last];
    if (!u || u->m_Harmony.empty() || !p.m_Scale)
        return;
    const HarmonicEvent& h = u->m_Harmony.back();
    // Scale degrees count from 1 and repeat every 7, so 1, 8 and -6 all count as the tonic.
    m_LastChordIsTonic = ((h.basis - 1) % 7 + 7) % 7 == 0;
    if (m_Lead.empty())
        return;
    m_LastLeadInChord = ChordClasses(h, p).count(PitchClass(m_Lead.back().pitch)) > 0;
}
