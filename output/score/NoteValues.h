#pragma once
// The written values of a stretch of one voice within a measure: a note (or
// chord) from its start to its end as tied values that show the beats, or a
// rest as the rests a player counts.
//
// - A note from a beat may last whole beats as one value (a half, a dotted
//   half, a whole), but does not cross the middle of an even bar unless it
//   starts the bar; a note that ends a beat and a half after a beat is a dotted
//   quarter; a note that starts off the beat is tied at the next beat.
// - Inside a beat: sixteenths, eighths and dotted eighths on their places.
// - A beat written in triplets takes triplet eighths and quarters (three in
//   the time of two), unless one value fills it.
// - Rests fill beat by beat: half rests on the strong halves of even bars,
//   then quarter, eighth and sixteenth rests on their places.
#include "output/score/ScoreTime.h"

#include <vector>

struct NoteValue {
    ScoreTime m_Start = 0;   // from the measure's start
    ScoreTime m_Length = 0;  // on the score's grid
    const char* m_Type = "quarter";
    int m_Dots = 0;
    bool m_Triplet = false;  // three in the time of two
};

// `tripletBeats`: by beat of the measure, whether it is written in triplets.
void NoteValues(ScoreTime start, ScoreTime end, int metrum, const std::vector<bool>& tripletBeats,
                std::vector<NoteValue>& out);
void RestValues(ScoreTime start, ScoreTime end, int metrum, const std::vector<bool>& tripletBeats,
                std::vector<NoteValue>& out);
