#pragma once
// A distinct rhythmic phrase of a unique part, used by one or more phrases.
// Its events count bars from the phrase's first bar; bar -1 holds the
// pick-up beat before it.
#include "model/Event.h"
#include "model/RefCounted.h"
#include "model/Time.h"

#include <cstdint>

class UniquePart;

class UniquePhrase : public RefCounted {
public:
    // Limit on SetBars: longer phrases are refused (a bar count drives the
    // length of every loop over the song's time line).
    static constexpr int kMaxBars = 10000;

    UniquePhrase(UniquePart* owner, int32_t id);

    // Script methods.
    void SetBars(int bars);  // refused (reported) outside 0..kMaxBars
    int GetBars() const;
    int GetMetrum() const;  // the owner's metrum; 0 once detached from it
    // Clamps the event to the phrase's range (from the pick-up beat before it
    // up to the start of its own last beat) or drops it; appends {start, end, 0, 127}.
    void AddEvent(Time start, Time end);
    int GetEvents() const;
    bool StartsPart() const;
    bool EndsPart() const;
    bool StartsSentence() const;
    bool EndsSentence() const;
    int GetID() const;

    // The owning unique part forgets this phrase (when it discards it); the
    // phrase then answers neutral values to a script that still holds it.
    void Detach();

    UniquePart* m_Owner = nullptr;  // not owned
    int32_t m_Bars = 2;
    EventList m_Events;
    int32_t m_ID = 0;
    bool m_StartsPart = false;
    bool m_EndsPart = false;
    bool m_StartsSentence = false;
    bool m_EndsSentence = false;

private:
    ~UniquePhrase() override = default;
};
