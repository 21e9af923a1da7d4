/*
 * Steps a linear congruential generator whose state and seed are process-wide, or belong to the
 * calling thread's innermost living OwnRandomStream, as State() and Seed() decide on each call.
 */
#include "base/Random.h"

namespace {
uint32_t g_RandomState = 1;
int32_t g_CurrentSeed = 0;
thread_local OwnRandomStream* t_Own = nullptr;

uint32_t& State()
{
    if (!t_Own)
        return g_RandomState;
    t_Own->m_Used = true;
    return t_Own->m_State;
}

int32_t& Seed()
{
    if (!t_Own)
        return g_CurrentSeed;
    t_Own->m_Used = true;
    return t_Own->m_Seed;
}

void NoteUnseededUse()
{
    if (t_Own && !t_Own->m_Seeded)
        t_Own->m_Unseeded = true;
}
}  // namespace

// Streams nest, so they must end in reverse order on the thread that made them.
OwnRandomStream::OwnRandomStream() : m_Previous(t_Own) { t_Own = this; }

OwnRandomStream::~OwnRandomStream() { t_Own = m_Previous; }

int RandomDraw()
{
    NoteUnseededUse();
    uint32_t& state = State();
    // State 1 becomes 2745024, which draws 41.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void RandomSeed(uint32_t value)
{
    State() = value;
    if (t_Own)
        t_Own->m_Seeded = true;
}

uint32_t RandomState() { return State(); }

void SetSeed(int32_t seed)
{
    Seed() = seed;
    RandomSeed(static_cast<uint32_t>(seed));
}

int32_t CurrentSeed()
{
    NoteUnseededUse();
    return Seed();
}

void ReseedFromCurrentSeed()
{
    // Must come before RandomSeed, which sets m_Seeded and would hide the unseeded look.
    NoteUnseededUse();
    RandomSeed(static_cast<uint32_t>(Seed()));
}
