#include "output/score/ScoreVoices.h"

#include "output/score/GeneralMidi.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr ScoreTime kNever = std::numeric_limits<ScoreTime>::min();

void AddKey(ScoreChord& chord, int key, int velocity)
{
    if (std::find(chord.m_Keys.begin(), chord.m_Keys.end(), key) == chord.m_Keys.end())
        chord.m_Keys.push_back(key);
    chord.m_Velocity = std::max(chord.m_Velocity, velocity);
}

// Two voices of one staff from notes sorted by start.
void VoicesOfStaff(const std::vector<const ScoreNote*>& notes, int staff, std::vector<ScoreVoice>& out)
{
    ScoreVoice voices[2];
    for (int v = 0; v < 2; ++v) {
        voices[v].m_Staff = staff;
        voices[v].m_Number = (staff == 1 ? 1 : 5) + v;
        voices[v].m_Lower = v == 1;
    }
    const auto end = [&](int v) { return voices[v].m_Chords.empty() ? kNever : voices[v].m_Chords.back().m_End; };

    std::vector<ScoreChord> group;
    size_t i = 0;
    while (i < notes.size()) {
        // The notes struck together, as chords of one length each, the highest first.
        const ScoreTime start = notes[i]->m_Start;
        group.clear();
        for (; i < notes.size() && notes[i]->m_Start == start; ++i) {
            const ScoreNote& n = *notes[i];
            auto same =
                std::find_if(group.begin(), group.end(), [&](const ScoreChord& c) { return c.m_End == n.m_End; });
            if (same == group.end()) {
                group.push_back({start, n.m_End, {}, 0});
                same = group.end() - 1;
            }
            AddKey(*same, n.m_Pitch, n.m_Velocity);
        }
        for (ScoreChord& c : group)
            std::sort(c.m_Keys.begin(), c.m_Keys.end());
        std::sort(group.begin(), group.end(),
                  [](const ScoreChord& a, const ScoreChord& b) { return a.m_Keys.back() > b.m_Keys.back(); });

        for (ScoreChord& c : group) {
            int into = -1;
            for (int v = 0; v < 2 && into < 0; ++v)
                if (end(v) <= start)
                    into = v;
            if (into >= 0) {
                voices[into].m_Chords.push_back(std::move(c));
                continue;
            }
            // Both voices hold: join a chord struck at the same time...
            bool joined = false;
            for (int v = 0; v < 2 && !joined; ++v) {
                ScoreChord& last = voices[v].m_Chords.back();
                if (last.m_Start == start) {
                    for (int key : c.m_Keys)
                        AddKey(last, key, c.m_Velocity);
                    std::sort(last.m_Keys.begin(), last.m_Keys.end());
                    joined = true;
                }
            }
            if (joined)
                continue;
            // ...or end the note that would have ended first.
            const int v = end(0) <= end(1) ? 0 : 1;
            voices[v].m_Chords.back().m_End = start;
            voices[v].m_Chords.push_back(std::move(c));
        }
    }
    for (ScoreVoice& v : voices)
        if (&v == &voices[0] || !v.m_Chords.empty())
            out.push_back(std::move(v));
}

// Drums: each hit until the next of its voice, within its beat.
void DrumVoices(const std::vector<ScoreNote>& notes, std::vector<ScoreVoice>& out)
{
    ScoreVoice voices[2];
    for (int v = 0; v < 2; ++v) {
        voices[v].m_Number = 1 + v;
        voices[v].m_Lower = v == 1;
    }
    for (const ScoreNote& n : notes) {
        ScoreVoice& voice = voices[DrumNotationFor(n.m_Pitch).m_Foot ? 1 : 0];
        if (!voice.m_Chords.empty() && voice.m_Chords.back().m_Start == n.m_Start) {
            AddKey(voice.m_Chords.back(), n.m_Pitch, n.m_Velocity);
            continue;
        }
        voice.m_Chords.push_back({n.m_Start, n.m_Start, {n.m_Pitch}, n.m_Velocity});
    }
    for (ScoreVoice& voice : voices) {
        std::vector<ScoreChord>& chords = voice.m_Chords;
        for (size_t k = 0; k < chords.size(); ++k) {
            ScoreChord& c = chords[k];
            std::sort(c.m_Keys.begin(), c.m_Keys.end());
            const ScoreTime beatEnd = (c.m_Start / kBeat + 1) * kBeat;
            c.m_End = k + 1 < chords.size() ? std::min(chords[k + 1].m_Start, beatEnd) : beatEnd;
        }
    }
    out.push_back(std::move(voices[0]));
    if (!voices[1].m_Chords.empty())
        out.push_back(std::move(voices[1]));
}

}  // namespace

int GrandStaffSplit(const std::vector<ScoreNote>& notes)
{
    // What a split costs: ledger lines past the first beyond each staff (the
    // treble staff holds E4..F5, the bass staff G2..A3), a line that hops between
    // the staves by less than an octave, and a chord within one hand's reach
    // (an octave) torn over both staves. Of all notes on one staff, all on the
    // other, and the splits around middle C, the cheapest wins.
    const auto beyond = [](int key, bool upper) {
        const int low = upper ? 64 : 43;
        const int high = upper ? 77 : 57;
        const int d = key < low ? low - key : key > high ? key - high : 0;
        return std::max(0, d - 2);
    };
    int best = 60;
    long long bestCost = -1;
    for (int split : {0, 128, 60, 59, 61, 58, 62, 57, 63, 56, 64, 55, 65, 54, 66, 53, 67}) {
        long long cost = 0;
        size_t i = 0;
        int previousKey = -1;
        bool previousUpper = false;
        while (i < notes.size()) {
            size_t k = i;
            int low = 128;
            int high = -1;
            bool upper = false;
            bool lower = false;
            for (; k < notes.size() && notes[k].m_Start == notes[i].m_Start; ++k) {
                const int key = notes[k].m_Pitch;
                const bool up = key >= split;
                cost += beyond(key, up);
                upper = upper || up;
                lower = lower || !up;
                low = std::min(low, key);
                high = std::max(high, key);
            }
            if (upper && lower && high - low <= 12)
                cost += 4;
            // A single line: its steps from note to note.
            if (k - i == 1) {
                const int key = notes[i].m_Pitch;
                const bool up = key >= split;
                if (previousKey >= 0 && up != previousUpper && std::abs(key - previousKey) < 12)
                    cost += 4;
                previousKey = key;
                previousUpper = up;
            } else {
                previousKey = -1;
            }
            i = k;
        }
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = split;
        }
    }
    return best;
}

std::vector<ScoreVoice> MakeVoices(const QuantizedTrack& track, StaffKind kind, int split)
{
    std::vector<ScoreVoice> voices;
    if (kind == StaffKind::Percussion) {
        DrumVoices(track.m_Notes, voices);
        return voices;
    }
    std::vector<const ScoreNote*> upper;
    std::vector<const ScoreNote*> lower;
    upper.reserve(track.m_Notes.size());
    for (const ScoreNote& n : track.m_Notes)
        (kind == StaffKind::Grand && n.m_Pitch < split ? lower : upper).push_back(&n);
    VoicesOfStaff(upper, 1, voices);
    if (kind == StaffKind::Grand) {
        VoicesOfStaff(lower, 2, voices);
    }
    return voices;
}
