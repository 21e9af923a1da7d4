#pragma once
// A track's notes as the voices of its staves. Notes that start and end
// together are one chord in one voice; a line that sounds while another of
// the same track still holds goes into a second voice (a third is not
// written: its notes join the chord struck with them, or end the held note
// where they start). A piano plays on a grand staff, each note on the upper or
// lower staff by its register. Drums are written as the hands (upper voice,
// stems up) and the feet (lower voice, stems down), each hit lasting until the
// next in its voice but never past its beat.
#include "output/score/ScoreQuantizer.h"
#include "output/score/ScoreTime.h"

#include <vector>

struct ScoreChord {
    ScoreTime m_Start = 0;
    ScoreTime m_End = 0;
    std::vector<int> m_Keys;  // MIDI keys, low to high
    int m_Velocity = 0;       // the loudest of them
};

struct ScoreVoice {
    int m_Staff = 1;                   // 1, or 2 for the lower staff of a grand staff
    int m_Number = 1;                  // as written: 1 and 2 on the upper staff, 5 and 6 on the lower
    bool m_Lower = false;              // the second voice of its staff (stems down)
    std::vector<ScoreChord> m_Chords;  // by start, none overlapping the next
};

enum class StaffKind { Single, Grand, Percussion };

// `split`: on a grand staff, the lowest key of the upper staff.
std::vector<ScoreVoice> MakeVoices(const QuantizedTrack& track, StaffKind kind, int split);

// Where a piano's notes are divided between its staves: the lowest key of the
// upper staff (0: all there, 128: all on the lower staff), the split that needs
// the fewest ledger lines without tearing lines and chords a hand plays across
// the staves.
int GrandStaffSplit(const std::vector<ScoreNote>& notes);
