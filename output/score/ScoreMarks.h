#pragma once
// What is written above or below the staves at a point of the score, apart
// from the notes: rehearsal letters, tempo marks and changes, the swing
// indication, dynamics and chord symbols.
#include "output/score/ScoreTime.h"

#include <string>
#include <vector>

class Song;
class Timeline;
class ScoreMeasures;
struct ChordSymbol;
struct QuantizedTrack;

struct ScoreMark {
    enum class Kind {
        Rehearsal,  // m_Text: the unique part's letter
        Metronome,  // a quarter = m_Bpm, and the tempo from here
        Words,      // m_Text ("rit.", "a tempo", "Swing"); with m_Bpm > 0 the tempo from here
        Tempo,      // only the tempo from here (the further steps of a ritardando)
        Dynamics,   // m_Text: "mf" ...
        Chord,      // m_Chord
    };
    Kind m_Kind = Kind::Words;
    ScoreTime m_Time = 0;
    std::string m_Text;
    int m_Bpm = 0;
    const ChordSymbol* m_Chord = nullptr;
};

// The letter the window shows for a unique part ("A" for the first), in UTF-8.
std::string UniquePartLetter(int index);

// A rehearsal mark at the first measure of every part.
void AddRehearsalMarks(const Song& song, const ScoreMeasures& measures, std::vector<ScoreMark>& marks);

// The tempo as the MIDI file sets it: a metronome mark at the start and where a
// part's own tempo changes it, "rit." where tempo changes slow it (the further
// steps of one ritardando only as tempo), "a tempo" where one returns to the part's tempo.
void AddTempoMarks(const Song& song, const Timeline& timeline, const ScoreMeasures& measures,
                   std::vector<ScoreMark>& marks);

// "Swing" at the first measure of a part whose eighths were swung (in any
// track) after one whose were not, "Straight" where they stop.
void AddSwingMarks(const std::vector<bool>& swungParts, const ScoreMeasures& measures, std::vector<ScoreMark>& marks);

// A track's dynamics: its mean loudness in each song part, written at its first
// note in the part when it differs from the mark before.
void AddDynamicsMarks(const QuantizedTrack& track, const ScoreMeasures& measures, std::vector<ScoreMark>& marks);

// The dynamics mark nearest to a MIDI velocity ("ppp" .. "fff").
const char* DynamicsForVelocity(double velocity);
