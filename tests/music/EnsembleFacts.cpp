/*
 * Measures how the tracks of one song fit together and leaves the results as counters, flags and
 * short texts. The constructor copies the notes that are not on channel 9, sorts them by start and
 * hands that vector to five passes, which read it and write separate members. The sort is a
 * precondition: the ending takes the last element as the last attack, and the bass, outer-voice
 * and clash passes rely on starts that never go backwards. BassLine returns pointers into the
 * vector, so its result holds only while the vector lives unchanged.
 */
#include "music/EnsembleFacts.h"

#include "base/Scale.h"
#include "model/HarmonicEvent.h"
#include "model/Part.h"
#include "model/Pitch.h"
#include "model/Song.h"
#include "model/UniquePart.h"
#include "script/BindRange.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Humanized renderings start up to a few hundredths of a beat late.
constexpr double kTogether = 0.06;

// The second addition folds negative values, because % keeps the sign of the dividend: -1 gives -1
// + 12 = 11, and 14 gives 2. MeasureOuterVoices needs this when the lead dips below the bass.
int PitchClass(int v) { return ((v % 12) + 12) % 12; }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsCounter(const std::string& name) { return name == "Counter" || name == "Violin II"; }

// Half-open: a note that ends exactly at t is silent there, so two notes joined end to end do not
// overlap.
bool Sounds(const PlacedNote& n, double t) { return n.start <= t && t < n.end; }

// A semitone upwards modulo octaves: the minor second and the minor ninth.
bool Rubs(int a, int b) { return std::abs(a - b) % 12 == 1; }

}  // namespace

EnsembleFacts::EnsembleFacts(const Song& song, const SongFacts& facts)
{
    std::vector<PlacedNote> tonal;
    for (const PlacedNote& n : facts.Notes())
        if (n.channel != 9)
            tonal.push_back(n);
    std::sort(tonal.begin(), tonal.end(), [](const PlacedNote& a, const PlacedNote& b) { return a.start < b.start; });
    // Without tonal notes the passes are skipped and the members keep their defaults;
    // MeasureEnding could not call back() on an empty vector.
    if (tonal.empty())
        return;
    MeasureEnding(song, tonal);
    MeasureRanges(song, tonal);
    MeasureOuterVoices(song, tonal);
    MeasureClashes(song, tonal);
    MeasureCounterMelodies(song, tonal);
}

// Collects whatever sounds 0.02 beats after the last attack, so notes held from earlier belong to
// the chord as well as those just struck.
void EnsembleFacts::MeasureEnding(const Song& song, const std::vector<PlacedNote>& tonal)
{
    const double lastAttack = tonal.back().start;
    std::vector<int> chord;
    for (const PlacedNote& n : tonal)
        if (Sounds(n, lastAttack + 0.02))
            chord.push_back(n.pitch);
    std::sort(chord.begin(), chord.end());
    // unique drops neighbouring duplicates, hence the sort before it. A pitch doubled by two
    // tracks would otherwise give a gap of 0 below and be taken for a second.
    chord.erase(std::unique(chord.begin(), chord.end()), chord.end());
    for (int p : chord)
        m_FinalChord += std::to_string(p) + " ";
    // The text of the chord is already stored at this point; the flags stay false when there is
    // nothing to judge.
    if (chord.empty() || song.GetParts() == 0)
        return;
    // The last part's transposition serves as the tonic: -3 becomes 9, which a lowest note of 45
    // matches, since 45 % 12 is 9.
    const int tonic = PitchClass(song.m_Parts.back()->m_Transpose);
    m_FinalBassIsTonic = PitchClass(chord.front()) == tonic;
    for (size_t i = 0; i < chord.size(); ++i)
        for (size_t j = i + 1; j < chord.size(); ++j) {
            // The chord ascends without duplicates, so the gap is at least 1. Gaps 1, 2, 11 and 13
            // count, while 14, a major ninth, does not.
            const int gap = chord[j] - chord[i];
            if (gap <= 2 || gap % 12 == 1 || gap % 12 == 11)
                m_FinalHasSecond = true;
        }
}

void EnsembleFacts::MeasureRanges(const Song& song, const std::vector<PlacedNote>& tonal)
{
    for (const PlacedNote& n : tonal) {
        const Track& track = song.m_Tracks[n.track];
        const ProgramRange range = ProgramRangeOrDefault(track.m_Program);
        if (n.pitch < range.lowest || n.pitch > range.highest) {
            ++m_OutOfRange;
            // Keeps the descriptions short: the first three in time order are described, while the
            // counter goes on.
            if (m_OutOfRangeNotes.size() < 3)
                m_OutOfRangeNotes.push_back("\"" + track.m_Name + "\" (program " + std::to_string(track.m_Program) +
                                            ", " + std::to_string(range.lowest) + ".." + std::to_string(range.highest) +
                                            ") plays " + std::to_string(n.pitch) + " at beat " +
                                            std::to_string(n.start));
        }
        // Tested independently of the check above, so one note can raise both counters.
        if (n.pitch < range.comfortLow || n.pitch > range.comfortHigh)
            ++m_OutsideComfort;
    }
}

std::vector<const PlacedNote*> BassLine(const Song& song, const std::vector<PlacedNote>& tonal)
{
    std::vector<const PlacedNote*> bass;
    bool bassTrack = false;
    // One track with the prefix settles the choice for the whole song, even if it holds no notes;
    // the result is then empty.
    for (const Track& t : song.m_Tracks)
        bassTrack = bassTrack || StartsWith(t.m_Name, "Bass");
    for (const PlacedNote& n : tonal) {
        const std::string& name = song.m_Tracks[n.track].m_Name;
        if (name != "Lead" && (bassTrack ? StartsWith(name, "Bass") : !IsCounter(name)))
            bass.push_back(&n);
    }
    if (bassTrack)
        return bass;
    // The lowest accompaniment note struck at a moment, when nothing lower
    // sounds then or was struck during the beat before: the ear keeps the
    // low note of a broken chord as the bass (C of C-G-E-G).
    std::vector<const PlacedNote*> lowest;
    for (const PlacedNote* n : bass) {
        bool under = true;
        // A lower note disqualifies n if it starts no later than 0.06 after n and either still
        // sounds or began at most 1.06 beats before. With 48, 55, 52, 55 struck every half beat,
        // 48 stays and each later note finds a lower one within reach.
        for (const PlacedNote* o : bass)
            if (o != n && o->pitch < n->pitch && o->start <= n->start + kTogether &&
                (n->start < o->end || o->start >= n->start - 1 - kTogether))
                under = false;
        // Equal pitches do not disqualify each other, so a unison in two tracks gets this far
        // twice; the time check keeps one of them.
        if (under && (lowest.empty() || n->start - lowest.back()->start > kTogether))
            lowest.push_back(n);
    }
    return lowest;
}

void EnsembleFacts::MeasureOuterVoices(const Song& song, const std::vector<PlacedNote>& tonal)
{
    std::vector<const PlacedNote*> lead;
    for (const PlacedNote& n : tonal)
        if (song.m_Tracks[n.track].m_Name == "Lead")
            lead.push_back(&n);
    const std::vector<const PlacedNote*> bass = BassLine(song, tonal);
    // -1 marks that no pair has been met yet.
    int previousLead = -1, previousBass = -1;
    size_t b = 0;
    for (const PlacedNote* l : lead) {
        // Both lists run in time order, so b never has to go back. The search below uses its own
        // index, which lets two close lead notes share a bass note.
        while (b < bass.size() && bass[b]->start < l->start - kTogether)
            ++b;
        const PlacedNote* together = nullptr;
        for (size_t k = b; k < bass.size() && bass[k]->start <= l->start + kTogether; ++k)
            if (!together || std::fabs(bass[k]->start - l->start) < std::fabs(together->start - l->start))
                together = bass[k];
        if (!together)
            continue;
        ++m_CommonOnsets;
        // Lead 67 over bass 48 is 19 semitones, which folds to 7, a fifth. If 69 over 50 follows,
        // the interval is 7 again and both voices have moved, so it counts as a parallel.
        const int interval = PitchClass(l->pitch - together->pitch);
        if (previousLead >= 0 && (interval == 0 || interval == 7) &&
            interval == PitchClass(previousLead - previousBass) && l->pitch != previousLead &&
            together->pitch != previousBass)
            ++m_Parallels;
        // Lead notes without a bass onset never get here, so the next pair is compared across
        // them.
        previousLead = l->pitch;
        previousBass = together->pitch;
    }
}

void EnsembleFacts::MeasureClashes(const Song& song, const std::vector<PlacedNote>& tonal)
{
    size_t first = 0;
    for (size_t i = 0; i < tonal.size();) {
        // One attack moment: the notes starting within kTogether of the first.
        const double moment = tonal[i].start;
        size_t j = i;
        while (j < tonal.size() && tonal[j].start <= moment + kTogether)
            ++j;
        // Judged at the end of the window, when each note of the group has begun and short
        // overlaps with earlier notes have died away.
        const double t = moment + kTogether;
        // Passes over notes that have already ended, which shortens the search below without
        // dropping one that still sounds.
        while (first < i && tonal[first].end <= moment - 16)
            ++first;  // no note of the library lasts sixteen beats
        bool clash = false;
        // a runs over the new attacks, o also over notes still held, so at least one of the two
        // has just begun. Both loops stop at the first hit: a moment counts once.
        for (size_t a = i; a < j && !clash; ++a) {
            if (!Sounds(tonal[a], t))
                continue;
            for (size_t o = first; o < j && !clash; ++o) {
                if (o == a || tonal[o].track == tonal[a].track || !Sounds(tonal[o], t))
                    continue;
                if (Rubs(tonal[a].pitch, tonal[o].pitch)) {
                    clash = true;
                    // Ordering by track index puts both orders of a pair under one key.
                    const int low = std::min(tonal[a].track, tonal[o].track);
                    const int high = std::max(tonal[a].track, tonal[o].track);
                    ++m_ClashesByTracks[song.m_Tracks[low].m_Name + "/" + song.m_Tracks[high].m_Name];
                    if (m_FirstClash.empty())
                        m_FirstClash = "tracks " + std::to_string(tonal[a].track) + "/" +
                                       std::to_string(tonal[o].track) + " pitches " + std::to_string(tonal[a].pitch) +
                                       "/" + std::to_string(tonal[o].pitch) + " at beat " + std::to_string(moment);
                }
            }
        }
        m_ClashMoments += clash;
        i = j;
    }
}

void EnsembleFacts::MeasureCounterMelodies(const Song& song, const std::vector<PlacedNote>& tonal)
{
    for (const PlacedNote& n : tonal) {
        if (!IsCounter(song.m_Tracks[n.track].m_Name))
            continue;
        const double beat = std::round(n.start);
        if (std::fabs(n.start - beat) > kTogether)
            continue;
        const int index = n.part;
        const Part& p = *song.m_Parts[index];
        // Notes whose chord cannot be determined are left out of both counters, not counted as
        // misses.
        const UniquePart* u = song.PartUniquePart(index);
        if (!u || !p.m_Scale || u->m_Harmony.empty())
            continue;
        const double partStart = song.BarToBeat(song.GetPartStartBar(index) + 1);
        const int metrum = u->m_Metrum;
        const double relative = beat - partStart;
        Time t;
        // A note can round to a beat before its part starts; it keeps a negative position in bar
        // 0.
        if (relative < 0) {
            t = CreateTime(0, relative);
        } else {
            // With a metrum of 4, relative beat 6 gives bar 1, position 2.
            const int bar = static_cast<int>(std::floor(relative / metrum));
            t = CreateTime(bar, relative - bar * metrum);
        }
        const HarmonicEvent& h = u->m_Harmony[HarmonicInForce(u->m_Harmony, t)];
        std::set<int> classes;
        for (int c = 0; c < h.ComponentCount(); ++c)
            classes.insert(PitchClass(p.m_Transpose + ChordComponentSemitone(h, c, *p.m_Scale)));
        ++m_CounterOnBeat;
        m_CounterOnBeatChordTones += classes.count(PitchClass(n.pitch)) > 0;
    }
}
