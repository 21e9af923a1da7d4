#pragma once
// A track's notes put onto the notation grid. The render scripts play with
// small random delays (humanised timing) and may swing their eighths; the
// score writes what was meant:
// - swing is found per song part from where the off-beat notes fall, and
//   swung eighths are moved back onto the straight half beat;
// - a beat whose notes fall on thirds of it (and not on its sixteenths) is
//   written in triplets;
// - every start and end goes to the nearest sixteenth (or triplet eighth) of its beat;
// - an end a little before the next note of the track is held to it (the
//   player's detached style is not written as rests), one a little after it
//   lets go there, and a note of an eighth or more followed by a rest ends on an eighth.
#include "output/score/ScoreTime.h"

#include <cstddef>
#include <vector>

class PartLayout;
class Track;

struct ScoreNote {
    ScoreTime m_Start = 0;
    ScoreTime m_End = 0;
    int m_Pitch = 0;  // MIDI key
    int m_Velocity = 0;
};

struct QuantizedTrack {
    std::vector<ScoreNote> m_Notes;    // by start, then pitch
    std::vector<bool> m_TripletBeats;  // by beat from the start of the lead-in bar
    // By song part: where the swung second eighth of a beat fell (0.5 < s < 1), 0 when straight.
    std::vector<double> m_PartSwing;

    bool IsTripletBeat(int64_t beat) const
    {
        return beat >= 0 && static_cast<size_t>(beat) < m_TripletBeats.size() && m_TripletBeats[beat];
    }
};

// `percussion`: the notes are hits, whose lengths mean nothing; they are made
// one grid step long (the voices give them their written value).
QuantizedTrack QuantizeTrack(const Track& track, const PartLayout& layout, bool percussion);

// A time in beats (as notes hold it after collection) on the grid of its beat.
ScoreTime QuantizeTime(double beats, const QuantizedTrack& track);
