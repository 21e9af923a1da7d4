/*
 * Cuts a chord text to its limit and finds components by scanning the characters anew on each
 * call.
 */
#include "model/HarmonicEvent.h"

HarmonicEvent::HarmonicEvent(Time startTime, int32_t basisDegree, const std::string& chordText)
    : start(startTime), basis(basisDegree), chord(chordText.substr(0, kMaxChordLength))
{
}

namespace {
bool IsAccidental(char c) { return c == '+' || c == '-'; }
}

int HarmonicEvent::ComponentCount() const
{
    int count = 0;
    for (char c : chord)
        count += IsAccidental(c) ? 0 : 1;
    return count;
}

bool HarmonicEvent::Component(int n, int& digit, int& accidental) const
{
    digit = 0;
    accidental = 0;
    if (n < 0 || n >= ComponentCount())
        return false;
    // Skip n components, each one character and the accidental that may follow it.
    size_t at = 0;
    // In "1+35-", which has 3 components, n = 2 steps over "1+" and then "3", stopping at '5':
    // digit 5, accidental -1.
    for (int skipped = 0; skipped < n && at < chord.size(); ++skipped) {
        ++at;
        if (at < chord.size() && IsAccidental(chord[at]))
            ++at;
    }
    if (at >= chord.size())
        return false;
    digit = chord[at] - '0';
    if (at + 1 < chord.size() && IsAccidental(chord[at + 1]))
        accidental = chord[at + 1] == '+' ? 1 : -1;
    return true;
}
