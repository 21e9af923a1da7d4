#pragma once
// One occurrence of a unique part in the song's order, with the settings
// that may differ between occurrences and the ornamented events of it.
#include "model/Event.h"
#include "model/RefCounted.h"
#include "model/Time.h"

#include <cstdint>
#include <string>

struct Scale;

class Part : public RefCounted {
public:
    // Unique part 0, factor 1.0, the scale table's first scale, transpose 0,
    // arrangement hint 1 ("Main Voice"), no events.
    Part();

    // Script methods.
    void SetUniquePart(int u);  // not range-checked: the index may name no unique part
    int GetUniquePart() const;
    void SetTempoMod(double factor);
    double GetTempoMod() const;
    void SetTranspose(int transpose);
    int GetTranspose() const;
    void SetArrHint(int hint);
    int GetArrHint() const;
    // FindScale by name; when nothing is found, the warning line and message
    // box, and the table's first scale.
    void SetScale(const std::string& name);
    std::string GetScale() const;  // "" when the part has no scale
    void AddEvent(Time start, Time end, int pitch);
    // Semitone offset of degree d (1 = tonic) in the part's scale; 0 without a scale.
    int ComputePitch(int d) const;

    // The settings a duplicate takes over (not the events).
    void CopySettingsFrom(const Part& other);

    int32_t m_UniquePart = 0;
    double m_TempoFactor = 1.0;
    const Scale* m_Scale = nullptr;
    int32_t m_Transpose = 0;
    int32_t m_ArrHint = 1;
    EventList m_Events;

private:
    ~Part() override = default;
};
