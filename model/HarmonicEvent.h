#pragma once
// One chord of a unique part's harmony: from `start` on, the chord built on
// scale degree `basis` (1 = tonic) with the components of `chord`.
//
// A chord text is a sequence of components; a component is one character
// (normally a digit, the chord tone counted from the basis, 1 = the basis)
// optionally followed by '+' (a semitone up) or '-' (a semitone down).
#include "model/Time.h"

#include <cstdint>
#include <string>

class HarmonicEvent {
public:
    static constexpr size_t kMaxChordLength = 16;

    HarmonicEvent() = default;
    // The chord text is cut after its 16th character.
    HarmonicEvent(Time startTime, int32_t basisDegree, const std::string& chordText);

    // Number of characters other than '+' and '-'.
    int ComponentCount() const;
    // Component n (0-based, 0 <= n < ComponentCount()), found by skipping n
    // components of one character and the accidental that may follow it: its digit (character code
    // minus '0', whatever the character) and its accidental (+1, -1 or 0).
    // False, with digit and accidental 0, for n outside the chord.
    bool Component(int n, int& digit, int& accidental) const;

    Time start;
    int32_t basis = 1;
    std::string chord;  // at most kMaxChordLength characters
};
