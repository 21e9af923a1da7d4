#include "base/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Draws(int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(RandomDraw());
    return out;
}

TEST(Random, SeedOneGivesTheClassicFirstDraws)
{
    RandomSeed(1);
    EXPECT_EQ(Draws(3), (std::vector<int>{41, 18467, 6334}));
}

TEST(Random, DrawsStayWithinFifteenBits)
{
    RandomSeed(0xFFFFFFFFu);
    for (int d : Draws(10000)) {
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 32767);
    }
}

TEST(Random, ReseedFromCurrentSeedRepeatsTheStageSequence)
{
    SetSeed(-12345);
    EXPECT_EQ(CurrentSeed(), -12345);
    const auto first = Draws(20);
    ReseedFromCurrentSeed();
    EXPECT_EQ(Draws(20), first);
    SetSeed(-12345);
    EXPECT_EQ(Draws(20), first);
    SetSeed(777);
    EXPECT_NE(Draws(20), first);
}

}  // namespace
