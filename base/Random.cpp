#include "base/Random.h"

namespace {
uint32_t g_RandomState = 1;
int32_t g_CurrentSeed = 0;
}

int RandomDraw()
{
    g_RandomState = g_RandomState * 214013u + 2531011u;
    return static_cast<int>((g_RandomState >> 16) & 0x7FFF);
}

void RandomSeed(uint32_t value) { g_RandomState = value; }

uint32_t RandomState() { return g_RandomState; }

void SetSeed(int32_t seed)
{
    g_CurrentSeed = seed;
    RandomSeed(static_cast<uint32_t>(seed));
}

int32_t CurrentSeed() { return g_CurrentSeed; }

void ReseedFromCurrentSeed() { RandomSeed(static_cast<uint32_t>(g_CurrentSeed)); }
