#pragma once
// What makes a generated song sound composed rather than assembled,
// measured on its melody (the "Lead" track) and its outer voices (the lead
// against the bass line of EnsembleFacts), with every time on a grid of
// twelfths of a beat so that humanized timing and swing land on the values
// a listener hears:
//   - returns: melody bars that repeat an earlier bar of the song exactly
//     (the same onsets and the same pitches);
//   - breathing: rests of an eighth or longer, and the note lengths used;
//   - shape: the direction of steps (one or two semitones) and of leaps (a
//     fourth or more) between consecutive notes of a part;
//   - outer voices: consecutive sounding pairs of lead and bass (one taken
//     at every attack of either) where both voices move the same way into
//     the perfect fifth or octave (modulo octaves) that the pair before
//     already made. The bass is the "Bass" track's; in a song without one
//     (a piano's left hand) it is, chord by chord, the lowest note struck.
#include "music/SongFacts.h"

#include <map>
#include <vector>

class Song;

class CompositionFacts {
public:
    CompositionFacts(const Song& song, const SongFacts& facts);

    // Bars in which the lead starts a note, and those of them whose onsets
    // and pitches are those of an earlier such bar.
    int MelodyBars() const { return m_MelodyBars; }
    int RepeatedBars() const { return m_RepeatedBars; }
    // Those of them that repeat a bar of their own part (a phrase that
    // comes back inside a section), not one of an earlier part.
    int RepeatedInsidePart() const { return m_RepeatedInside; }
    // Bars of returns (parts whose section was heard before), and those of
    // them that repeat an earlier bar.
    int ReturnBars() const { return m_ReturnBars; }
    int RepeatedInReturns() const { return m_RepeatedInReturns; }

    // Gaps of an eighth or more between consecutive lead notes, and the bars
    // of the parts that have a melody.
    int Rests() const { return m_Rests; }
    int MelodicBars() const { return m_MelodicBars; }

    // The lead's note lengths in twelfths of a beat, with their counts.
    const std::map<int, int>& Lengths() const { return m_Lengths; }

    // Intervals between consecutive lead notes of one part: all of them,
    // and the steps and leaps among them.
    int Moves() const { return m_Moves; }
    // Their sizes in semitones, upwards positive, with their counts.
    const std::map<int, int>& Intervals() const { return m_Intervals; }
    int Steps() const { return m_Steps; }
    int StepsDown() const { return m_StepsDown; }
    int Leaps() const { return m_Leaps; }
    int LeapsUp() const { return m_LeapsUp; }

    // Changes from one sounding pair of lead and bass to the next (at least
    // one voice moves), and those that are parallel fifths or octaves.
    int Motions() const { return m_Motions; }
    int ParallelFifths() const { return m_Fifths; }
    int ParallelOctaves() const { return m_Octaves; }
    // The first parallel found, described.
    const std::string& FirstParallel() const { return m_FirstParallel; }

private:
    void MeasureBars(const Song& song, const std::vector<const PlacedNote*>& lead);
    void MeasureBreathing(const Song& song, const std::vector<const PlacedNote*>& lead);
    void MeasureShape(const std::vector<const PlacedNote*>& lead);
    void MeasureOuterVoices(const std::vector<const PlacedNote*>& lead, const std::vector<const PlacedNote*>& bass);

    int m_MelodyBars = 0;
    int m_RepeatedBars = 0;
    int m_RepeatedInside = 0;
    int m_ReturnBars = 0;
    int m_RepeatedInReturns = 0;
    int m_Rests = 0;
    int m_MelodicBars = 0;
    std::map<int, int> m_Lengths;
    int m_Moves = 0;
    std::map<int, int> m_Intervals;
    int m_Steps = 0;
    int m_StepsDown = 0;
    int m_Leaps = 0;
    int m_LeapsUp = 0;
    int m_Motions = 0;
    int m_Fifths = 0;
    int m_Octaves = 0;
    std::string m_FirstParallel;
};
