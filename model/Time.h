#pragma once
// A musical position: a bar and a position inside it in beats. Never
// normalised: (0, -1.0) and (-1, 3.0) are different values.
#include <cstdint>

struct Time {
    int32_t m_Bar = 0;
    double m_Pos = 0.0;
};

inline Time CreateTime(int32_t bar, double pos) { return Time{bar, pos}; }

// a is at or after b: a later bar, or the same bar and a position not less.
inline bool IsAtOrAfter(const Time& a, const Time& b)
{
    return a.m_Bar > b.m_Bar || (a.m_Bar == b.m_Bar && !(a.m_Pos < b.m_Pos));
}

// -1, 0, +1 by bar first, then position (no tolerance).
inline int CompareTimes(const Time& a, const Time& b)
{
    if (a.m_Bar != b.m_Bar)
        return a.m_Bar < b.m_Bar ? -1 : 1;
    if (a.m_Pos < b.m_Pos)
        return -1;
    if (b.m_Pos < a.m_Pos)
        return 1;
    return 0;
}

inline bool operator==(const Time& a, const Time& b) { return a.m_Bar == b.m_Bar && a.m_Pos == b.m_Pos; }
