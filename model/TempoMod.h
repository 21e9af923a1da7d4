#pragma once
// One tempo change of the arrangement: from a timeline bar and position on,
// the playing part's tempo is multiplied by the factor. Kept in call order.
#include <cstdint>

struct TempoMod {
    int32_t m_Bar = 0;        // timeline bar (0 = the lead-in bar before the first part)
    double m_Position = 0.0;  // beats into that bar
    double m_Factor = 1.0;    // tempo multiplier from then on
};
