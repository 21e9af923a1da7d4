/*
 * Holds the scales in one fixed table and turns scale degrees into semitone offsets. Registration
 * fills the slots from the front, and the lookups by name, position or address look only at the
 * filled ones. Callers get pointers into the table, so an entry's address also serves as its
 * identity.
 */
#include "base/Scale.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/Random.h"

#include <cstdint>
#include <cstring>
#include <limits>

int Scale::MemberCount() const
{
    int count = 0;
    for (bool member : m_Steps)
        count += member ? 1 : 0;
    return count;
}

int Scale::MemberStep(int member) const
{
    int seen = 0;
    for (int step = 0; step < 12; ++step) {
        if (!m_Steps[step])
            continue;
        if (seen == member)
            return step;
        ++seen;
    }
    return 0;
}

// In the natural major scale, with seven members, degree 9 is one octave plus member 2, so 12 + 4
// = 16. Degree -1 goes one octave down and becomes member 6, so -12 + 11 = -1.
int Scale::DegreeToSemitone(int degree) const
{
    const int members = MemberCount();
    // An empty scale has to leave here, since the divisions below are by the member count.
    if (members == 0)
        return 0;
    // Same result as walking the semitones one by one, but in constant time, so
    // that any degree a script passes answers at once. Octaves below the root
    // first, as whole octaves of members; then whole octaves above; then the
    // member within the octave.
    int64_t d = degree;
    int64_t offset = 0;
    if (d < 0) {
        // Rounds up, so that d ends in 0..members-1: with seven members, -7 takes one octave and
        // -8 takes two.
        const int64_t octaves = (-d + members - 1) / members;
        offset -= 12 * octaves;
        d += octaves * members;
    }
    offset += 12 * (d / members);
    const int64_t semitone = offset + MemberStep(static_cast<int>(d % members));
    // Scales with few members can leave the int range: with one member, degree 200,000,000 gives
    // 2,400,000,000, which is held at the largest int.
    if (semitone > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (semitone < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(semitone);
}

ScaleTable& ScaleTable::Instance()
{
    static ScaleTable table;
    return table;
}

Scale* RegisterScale(const char* name, const std::array<int, 12>& steps)
{
    ScaleTable& table = ScaleTable::Instance();
    if (table.m_Count >= ScaleTable::kCapacity) {
        Log::Write("Can not register scale \"%s\": the scale table is full", name);
        return nullptr;
    }
    Scale& scale = table.m_Scales[table.m_Count++];
    // Only the pointer is kept, so the text must live as long as the entry.
    scale.m_Name = name;
    for (int i = 0; i < 12; ++i)
        scale.m_Steps[i] = steps[i] != 0;
    Log::Write("Registering scale: \"%s\"", name);
    return &scale;
}

void RegisterBuiltInScales()
{
    // Only the count goes back to zero; the slots are then overwritten in place, so pointers to
    // them stay valid.
    ScaleTable::Instance().m_Count = 0;
    RegisterScale("major (natural)", {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1});
    RegisterScale("major (harmonic)", {1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1});
    RegisterScale("major (soft)", {1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0});
    RegisterScale("minor (natural)", {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0});
    RegisterScale("minor (harmonic)", {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1});
    RegisterScale("minor (doric)", {1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1});
}

Scale* FindScale(const std::string& name)
{
    static const struct {
        const char* alias;
        const char* name;
    } kAliases[] = {
        {"dur", "major (natural)"},
        {"mol (natural)", "minor (natural)"},
        {"mol (harmonic)", "minor (harmonic)"},
        {"mol (doric)", "minor (doric)"},
    };
    std::string wanted = name;
    for (const auto& alias : kAliases)
        if (wanted == alias.alias) {
            wanted = alias.name;
            break;
        }
    ScaleTable& table = ScaleTable::Instance();
    for (int i = 0; i < table.m_Count; ++i)
        if (wanted == table.m_Scales[i].m_Name)
            return &table.m_Scales[i];
    ShowMessage(nullptr, MB_OK, "fdgfdgfdG", "Failed to load scale");
    return nullptr;
}

Scale* ScaleAt(int position)
{
    ScaleTable& table = ScaleTable::Instance();
    if (position < 0 || position >= table.m_Count)
        return nullptr;
    return &table.m_Scales[position];
}

int ScaleCount() { return ScaleTable::Instance().m_Count; }

int ScalePosition(const Scale* scale)
{
    ScaleTable& table = ScaleTable::Instance();
    // Compares addresses, so a copy of a scale answers -1.
    for (int i = 0; i < table.m_Count; ++i)
        if (&table.m_Scales[i] == scale)
            return i;
    return -1;
}

std::string RandomScaleName()
{
    const int count = ScaleCount();
    if (count < 2)
        return count == 1 ? ScaleAt(0)->m_Name : "";
    const int d = RandomDraw();
    // With six scales the remainder is 0..4, which gives positions 1..5.
    return ScaleAt(1 + d % (count - 1))->m_Name;
}
