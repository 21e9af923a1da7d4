/*
 * Brackets the script runs made for one item and gathers in that item its log lines, messages,
 * memory figures for each run and random state. Replay later puts out the log, the messages and
 * the random state, but not the memory figures.
 */
#include "script/RunCapture.h"

#include "script/ScriptMemoryGuard.h"

RunCapture::RunCapture(CapturedItem& item) : m_Item(item), m_Log(item.m_Log), m_Messages(item.m_Messages) {}

RunCapture::~RunCapture()
{
    if (m_InRun)
        EndRun();
    m_Item.m_Random = m_Random.m_Used;
    m_Item.m_RandomState = m_Random.m_State;
    m_Item.m_Seed = m_Random.m_Seed;
    if (m_Random.m_Unseeded || m_Boxes.Asked())
        m_Item.m_NeedsCoreThread = true;
}

// Beginning again while a run is open ends that one first, so its figures are still stored.
void RunCapture::BeginRun(const void* own, size_t memoryCap)
{
    if (m_InRun)
        EndRun();
    m_InRun = true;
    if (own)
        m_Shared.emplace(own);
    ScriptMemoryGuard::BeginRegeneration();
    // A cap of 0 would mean none.
    ScriptMemoryGuard::SetThreadRunCap(memoryCap > 0 ? memoryCap : 1);
}

size_t RunCapture::EndRun()
{
    if (!m_InRun)
        return 0;
    // Cleared so that the destructor does not end and record the same run twice.
    m_InRun = false;
    ScriptMemoryGuard::SetThreadRunCap(0);
    const size_t kept = ScriptMemoryGuard::RegenerationKept();
    m_Item.m_Runs.push_back({ScriptMemoryGuard::LastRunPeak(), kept});
    if (SharedModelTouched())
        m_Item.m_NeedsCoreThread = true;
    m_Shared.reset();
    return kept;
}

void RunCapture::Replay(const CapturedItem& item)
{
    Log::Instance().WriteLines(item.m_Log);
    DeliverMessages(item.m_Messages);
    if (item.m_Random) {
        SetSeed(item.m_Seed);
        RandomSeed(item.m_RandomState);
    }
}
