#pragma once
// Time on the score's grid: twelve divisions to the quarter note (one beat), so
// that sixteenths (3) and triplet eighths (4) both fall on whole divisions.
// Counted from the start of the lead-in bar, as beat time is.
#include <cstdint>

using ScoreTime = int64_t;

constexpr int kDivisionsPerBeat = 12;
constexpr ScoreTime kSixteenth = 3;
constexpr ScoreTime kTripletEighth = 4;
constexpr ScoreTime kEighth = 6;
constexpr ScoreTime kBeat = kDivisionsPerBeat;
