#pragma once
// Rhythm and note events, and the append-only lists that hold them.
#include "model/Time.h"

#include <cstdint>
#include <vector>

struct Event {
    Time start;
    Time end;
    int32_t pitch = 0;
    uint8_t velocity = 127;
};

// The three-way comparison of two events by start alone.
inline int CompareEventStarts(const Event& a, const Event& b) { return CompareTimes(a.start, b.start); }

// Grows only at the end; emptied as a whole; never sorted (but track notes, once).
using EventList = std::vector<Event>;
