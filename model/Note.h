#pragma once
// One rendered note; the same fields, in the same order, as Event.
//
// In a render part's note list (before collection) start and end are
// part-relative timeline bars: m_Bar is the part-relative bar plus 1 (plus
// the render event's shift), m_Pos beats into it.
// In a track's note list (after Song::CollectNotes) they are beat time:
// m_Bar holds the whole beat counted from the start of the lead-in bar and
// m_Pos the fraction of a beat, 0 <= m_Pos < 1.
#include "model/Time.h"

#include <cstdint>

struct Note {
    Time start;
    Time end;
    int32_t pitch = 0;     // MIDI note number
    uint8_t velocity = 0;  // 0..127
};
