#pragma once
// Named sets of steps within the twelve semitones, and the process-wide table
// of them. Parts point into the table; projects and scripts name scales.
#include <array>
#include <string>

struct Scale {
    const char* m_Name = "";         // a constant text of the system
    std::array<bool, 12> m_Steps{};  // member flags for the semitones 0..11 above the root

    int MemberCount() const;
    // Semitone offset from the root of any integer degree (0 = root), across octaves.
    int DegreeToSemitone(int degree) const;
    // Semitone offset of a member (0..MemberCount()-1) within the octave.
    int MemberStep(int member) const;
};

class ScaleTable {
public:
    static constexpr int kCapacity = 10;
    static ScaleTable& Instance();

    Scale m_Scales[kCapacity];
    int m_Count = 0;
};

// Appends a scale in the next free slot and logs "Registering scale: "<name>"".
// The table holds ten; an eleventh is refused with a log line and answers null.
Scale* RegisterScale(const char* name, const std::array<int, 12>& steps);
// Empties the table and registers the six built-in scales in their fixed order.
void RegisterBuiltInScales();
// The scale of that name or alias (case-sensitive); shows "Failed to load scale" and answers null.
Scale* FindScale(const std::string& name);
// The scale at a position 0..ScaleCount()-1; null outside.
Scale* ScaleAt(int position);
int ScaleCount();
// Position of a scale in the table, -1 for none.
int ScalePosition(const Scale* scale);
// A random scale's name, never the one at position 0 (one draw).
std::string RandomScaleName();
