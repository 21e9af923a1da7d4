/*
 * Octave arithmetic for degrees, semitones and MIDI notes, plus the lookup of the harmony in
 * force. The conversions work out how many whole octaves to move with FloorDiv or CeilDiv, apply
 * them in one step and narrow the result to int. Rounding in a known direction is what puts
 * negative pitches in the right octave. Nothing is kept between calls.
 */
#include "model/Pitch.h"

#include "base/Scale.h"

#include <cstdlib>
#include <limits>

// Clamping keeps sign and order: 3000000000 becomes 2147483647, where a plain cast would wrap to a
// negative number.
int32_t SaturateToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

namespace {

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    // C++ division truncates towards zero: -1 / 12 is 0 with remainder -1, and the decrement makes
    // it -1.
    if ((a % b) != 0 && a < 0)
        --q;
    return q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

int FoldEventPitch(int pitch)
{
    int64_t p = pitch;
    // -20 is 14 below the limit, so two octaves bring it to -6; 23 drops one octave to 16. The
    // range is wider than an octave, so neither move overshoots the opposite end.
    if (p < -6)
        p += 7 * CeilDiv(-6 - p, 7);
    else if (p > 22)
        p -= 7 * CeilDiv(p - 22, 7);
    return static_cast<int>(p);
}

int HarmonicInForce(const std::vector<HarmonicEvent>& harmony, const Time& t)
{
    if (harmony.empty())
        return -1;
    int count = 0;
    for (const HarmonicEvent& h : harmony) {
        if (!IsAtOrAfter(t, h.start))
            break;
        ++count;
    }
    return count == 0 ? static_cast<int>(harmony.size()) - 1 : count - 1;
}

int AlignDegreeToChord(const HarmonicEvent& h, int p)
{
    int64_t best = 10000;
    const int64_t target = p;
    auto compare = [&](int64_t t) {
        if (Abs64(t - target) < Abs64(best - target))
            best = t;
    };
    const int count = h.ComponentCount();
    for (int n = 0; n < count; ++n) {
        int digit = 0, accidental = 0;
        h.Component(n, digit, accidental);
        // Digit 1 is the basis itself, hence the - 1.
        const int64_t t = static_cast<int64_t>(h.basis) + digit - 1;
        compare(t);
        // The walk by octaves towards p compares values whose distance shrinks
        // at every step, so only its last value before reaching p and the first
        // value that reaches or passes it can win; comparing those two in walk
        // order gives the walk's result.
        if (t > target) {
            const int64_t steps = CeilDiv(t - target, 7);
            if (steps > 1)
                compare(t - 7 * (steps - 1));
            compare(t - 7 * steps);
        } else if (t < target) {
            // With t = 1 and p = 17, steps is 3: 15 and 22 are compared, and 15 wins at distance
            // 2.
            const int64_t steps = CeilDiv(target - t, 7);
            if (steps > 1)
                compare(t + 7 * (steps - 1));
            compare(t + 7 * steps);
        }
    }
    return SaturateToInt32(best);
}

int ChordComponentSemitone(const HarmonicEvent& h, int n, const Scale& scale)
{
    const int count = h.ComponentCount();
    if (count == 0)
        return 0;
    // Rounding down keeps index in 0..count-1 for negative n: with three components, n = -1 gives
    // octave -1 and index 2.
    const int64_t octave = FloorDiv(n, count);
    const int index = static_cast<int>(static_cast<int64_t>(n) - octave * count);
    int digit = 0, accidental = 0;
    h.Component(index, digit, accidental);
    // Degrees count from 0 here, so basis 1 with digit 1 becomes degree 0.
    const int degree = SaturateToInt32(static_cast<int64_t>(h.basis) + digit - 2);
    const int64_t s = static_cast<int64_t>(scale.DegreeToSemitone(degree)) + accidental;
    return SaturateToInt32(s + 12 * octave);
}

int AlignSemitoneToScale(const Scale& scale, int a, int k)
{
    const int64_t octave = FloorDiv(a, 12);
    int c = static_cast<int>(static_cast<int64_t>(a) - 12 * octave);
    while (!scale.m_Steps[c] && c > 0)
        --c;
    while (!scale.m_Steps[c] && c < 11)
        ++c;
    // The number of members below c is its degree within the octave, to which k is added.
    int below = 0;
    for (int s = 0; s < c; ++s)
        below += scale.m_Steps[s] ? 1 : 0;
    const int degree = SaturateToInt32(static_cast<int64_t>(below) + k);
    return SaturateToInt32(static_cast<int64_t>(scale.DegreeToSemitone(degree)) + 12 * octave);
}

int SemitoneToMidi(int transpose, int octave, int p)
{
    int64_t base = static_cast<int64_t>(transpose) + 12 * static_cast<int64_t>(octave) + 48;
    if (transpose > 7)
        base -= 12;
    const int64_t pitch = p;
    // Whole octaves at once: the same register the one-octave steps would reach.
    if (base + pitch < 26)
        base += 12 * CeilDiv(26 - (base + pitch), 12);
    // A pitch just raised lies in 26..37, so at most one of the two moves applies. 110 is lowered
    // by one octave to 98.
    if (base + pitch > 108)
        base -= 12 * CeilDiv(base + pitch - 108, 12);
    return static_cast<int>(base + pitch);
}
