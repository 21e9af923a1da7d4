#pragma once
// One instrument of the arrangement on its MIDI channel, with the notes
// collected for it (beat time, sorted by start).
#include "model/Note.h"

#include <cstdint>
#include <string>
#include <vector>

class Track {
public:
    // The MIDI channel rule: "Drums" (any case) plays on channel 9; any other
    // track on its index in the track list, one higher from index 9 on.
    static uint8_t ChannelFor(const std::string& name, int index);

    std::string m_Name;
    int32_t m_Program = 1;   // counted from 1
    int32_t m_Volume = 127;  // at most 127
    int32_t m_Pan = 64;      // at most 127
    uint8_t m_Channel = 0;
    std::vector<Note> m_Notes;
};
