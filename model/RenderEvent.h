#pragma once
// One request of the arrangement: render one track over a range of song bars
// with a render script, its seed, an octave, a time shift, a loudness and
// free string parameters.
#include "model/Time.h"

#include <cstdint>
#include <map>
#include <string>

struct ScriptEntry;

class RenderEvent {
public:
    void SetParam(const std::string& key, const std::string& value);
    // The value of key, "" when it was never set.
    std::string GetParam(const std::string& key) const;

    int32_t m_Track = 0;              // index into the song's tracks
    ScriptEntry* m_Script = nullptr;  // category render; not owned
    int32_t m_Seed = 0;
    int32_t m_StartBar = 0;  // first song bar covered
    int32_t m_EndBar = 0;    // first song bar no longer covered
    Time m_Shift;            // added to every note's times
    int32_t m_Octave = 0;
    double m_VelocityScale = 1.0;
    std::map<std::string, std::string> m_Parameters;
};
