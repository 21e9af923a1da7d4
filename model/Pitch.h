#pragma once
// The conversions between the three pitch systems (scale degrees, semitone
// offsets from the key's tonic, MIDI note numbers), and the harmony searches
// over a unique part's list of harmonic events. Pure functions: the model
// classes (UniquePart, Part, RenderPart) call them with their own data.
//
// Every function is safe for any integer a script can pass: the repeated
// octave steps of the musical rules are computed in closed form (with the
// same results), in 64 bits, so nothing loops for long or overflows.
#include "model/HarmonicEvent.h"
#include "model/Time.h"

#include <cstdint>
#include <vector>

struct Scale;

// Folds a degree pitch into -6..22 by whole octaves of 7 (values inside stay).
int FoldEventPitch(int pitch);

// Index of the harmonic event in force at `t` in the whole list: the last of
// the leading run of events that start at or before t; the list's last event
// when t lies before the first. -1 for an empty list.
int HarmonicInForce(const std::vector<HarmonicEvent>& harmony, const Time& t);

// The chord tone of `h` (degrees, walked in octaves of 7) nearest to degree p;
// ties go to the component earlier in the chord text; 10000 for an empty chord.
int AlignDegreeToChord(const HarmonicEvent& h, int p);

// Semitone offset of component n of `h` in `scale`, components repeating an
// octave higher (n >= count) or lower (n < 0). 0 for a chord with no components.
int ChordComponentSemitone(const HarmonicEvent& h, int n, const Scale& scale);

// Semitone a put onto the scale (non-members move down, then up) and moved
// k scale steps.
int AlignSemitoneToScale(const Scale& scale, int a, int k);

// MIDI note number of semitone offset p for a key (transpose 0..11) and an
// octave: base = transpose + 12 * octave + 48 (12 lower when transpose > 7),
// then moved by octaves until base + p lies in 26..108.
int SemitoneToMidi(int transpose, int octave, int p);

// Saturating narrowing used by the pitch and time arithmetic.
int32_t SaturateToInt32(int64_t value);
