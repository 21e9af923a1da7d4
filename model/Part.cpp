/*
 * Holds the settings and events of one occurrence of a unique part. A change of the unique part
 * index, made by SetUniquePart or CopySettingsFrom, also advances StructureVersion; the other
 * setters do not.
 */
#include "model/Part.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/Scale.h"
#include "model/Pitch.h"
#include "model/StructureVersion.h"

Part::Part() : m_Scale(ScaleAt(0)) {}

void Part::SetUniquePart(int u)
{
    m_UniquePart = u;
    StructureVersion::Advance();
}
int Part::GetUniquePart() const { return m_UniquePart; }
void Part::SetTempoMod(double factor) { m_TempoFactor = factor; }
double Part::GetTempoMod() const { return m_TempoFactor; }
void Part::SetTranspose(int transpose) { m_Transpose = transpose; }
int Part::GetTranspose() const { return m_Transpose; }
void Part::SetArrHint(int hint) { m_ArrHint = hint; }
int Part::GetArrHint() const { return m_ArrHint; }

void Part::SetScale(const std::string& name)
{
    if (const Scale* scale = FindScale(name)) {
        m_Scale = scale;
        return;
    }
    Log::Write("Warning: requested scale <%s> not found...", name.c_str());
    ShowMessage(nullptr, MB_OK, "Warning", "requested scale <%s> not found...", name.c_str());
    // An unknown name does not keep the former scale: the part falls back to the first one.
    m_Scale = ScaleAt(0);
}

std::string Part::GetScale() const { return m_Scale ? m_Scale->m_Name : std::string(); }

void Part::AddEvent(Time start, Time end, int pitch) { m_Events.push_back(Event{start, end, pitch, 127}); }

int Part::ComputePitch(int d) const
{
    if (!m_Scale)
        return 0;
    // Degrees count from 1 and the scale from 0, so d = 1 asks for 0. The subtraction is done in
    // 64 bits because the smallest int minus 1 would overflow.
    return m_Scale->DegreeToSemitone(SaturateToInt32(static_cast<int64_t>(d) - 1));
}

void Part::CopySettingsFrom(const Part& other)
{
    m_UniquePart = other.m_UniquePart;
    StructureVersion::Advance();
    m_TempoFactor = other.m_TempoFactor;
    // Only the pointer is copied; both parts then refer to the same Scale.
    m_Scale = other.m_Scale;
    m_Transpose = other.m_Transpose;
    m_ArrHint = other.m_ArrHint;
}
