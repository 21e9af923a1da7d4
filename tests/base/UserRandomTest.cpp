// The values the user asks for come from a source no stage reseeds: the
// shared generator reseeded to the same seed before each draw, as the stages
// leave it after every regeneration, does not make them repeat, and drawing
// them leaves the shared stream (and with it every seeded song) untouched.
#include "base/Random.h"
#include "base/UserRandom.h"

#include <gtest/gtest.h>

#include <set>

TEST(UserRandom, DrawsDoNotRepeatWhenTheSharedGeneratorIsReseededBetweenThem)
{
    std::set<int32_t> draws;
    std::set<uint32_t> values;
    for (int i = 0; i < 200; ++i) {
        SetSeed(20045);  // what a regeneration leaves behind, every time the same
        const uint32_t state = RandomState();
        const int32_t draw = UserRandomDraw();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
        draws.insert(draw);
        values.insert(UserRandomValue());
        ASSERT_EQ(RandomState(), state) << "the shared stream is not touched";
    }
    // 200 draws of 15 bits: a handful of coincidences at most, never a replayed cycle.
    EXPECT_GT(draws.size(), 180u);
    EXPECT_GT(values.size(), 195u);
}

TEST(UserRandom, ConsecutiveDrawsAreNotNeighbours)
{
    // A generator seeded from the clock at each press gives numbers a few apart.
    int close = 0;
    int32_t previous = UserRandomDraw();
    for (int i = 0; i < 100; ++i) {
        const int32_t next = UserRandomDraw();
        if (std::abs(next - previous) < 64)
            ++close;
        previous = next;
    }
    EXPECT_LT(close, 5);
}
