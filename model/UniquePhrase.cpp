#include "model/UniquePhrase.h"

#include "model/ModelError.h"
#include "model/StructureVersion.h"
#include "model/UniquePart.h"

UniquePhrase::UniquePhrase(UniquePart* owner, int32_t id) : m_Owner(owner), m_ID(id) {}

void UniquePhrase::SetBars(int bars)
{
    if (bars < 0 || bars > kMaxBars) {
        ReportModelError("SetBars: bar count %d out of range (0..%d)", bars, kMaxBars);
        return;
    }
    m_Bars = bars;
    StructureVersion::Advance();
}

int UniquePhrase::GetBars() const { return m_Bars; }

int UniquePhrase::GetMetrum() const { return m_Owner ? m_Owner->m_Metrum : 0; }

void UniquePhrase::AddEvent(Time start, Time end)
{
    if (!m_Owner) {
        ReportModelError("AddEvent: the unique phrase no longer belongs to a unique part");
        return;
    }
    const double last = m_Owner->m_Metrum - 1.0;  // position of a bar's last beat
    const int32_t lastBar = m_Bars - 1;

    // The pick-up beat before the phrase is the earliest a start may lie.
    if (start.m_Bar < 0) {
        start.m_Bar = -1;
        if (start.m_Pos < last)
            start.m_Pos = last;
    } else if (start.m_Bar == 0 && start.m_Pos < -1.0) {
        start.m_Pos = -1.0;
    }

    // Ends before the pick-up beat leave nothing of the event.
    if (end.m_Bar < -1 || (end.m_Bar == -1 && end.m_Pos < last) || (end.m_Bar == 0 && end.m_Pos < -1.0))
        return;

    // The phrase's own last beat is left to the next phrase's pick-up.
    if (start.m_Bar > lastBar || (start.m_Bar == lastBar && start.m_Pos >= last))
        return;

    if (end.m_Bar > lastBar) {
        end.m_Bar = lastBar;
        end.m_Pos = last;
    } else if (end.m_Bar == lastBar && end.m_Pos > last) {
        end.m_Pos = last;
    }

    m_Events.push_back(Event{start, end, 0, 127});
}

int UniquePhrase::GetEvents() const { return static_cast<int>(m_Events.size()); }
bool UniquePhrase::StartsPart() const { return m_StartsPart; }
bool UniquePhrase::EndsPart() const { return m_EndsPart; }
bool UniquePhrase::StartsSentence() const { return m_StartsSentence; }
bool UniquePhrase::EndsSentence() const { return m_EndsSentence; }
int UniquePhrase::GetID() const { return m_ID; }

void UniquePhrase::Detach()
{
    m_Owner = nullptr;
    StructureVersion::Advance();
}
