/*
 * Checks the shared scale table: converting degrees to semitones, finding a scale by position,
 * name or alias, picking one at random, and refusing entries beyond capacity. The fixture
 * registers the built-in scales before each test, which puts the table back to its six entries
 * whatever an earlier test added. Its log object is constructed before that registration, so the
 * log already holds the registration lines when a test body starts.
 */
#include "base/Random.h"
#include "base/Scale.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::LogInTempFolder;
using testing_support::RecordingFrontEnd;

class ScaleTableTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltInScales(); }
    LogInTempFolder m_Log;
};

struct DegreeCase {
    const char* scale;
    int degree;
    int semitone;
};

TEST_F(ScaleTableTest, DegreeToSemitoneAcrossOctaves)
{
    // Degrees count from 0 and split into an octave and a member, rounding down for negatives.
    // Major degree -8 is member 6 two octaves down: 11 - 24 = -13.
    const DegreeCase cases[] = {
        {"major (natural)", 0, 0},   {"major (natural)", 2, 4},    {"major (natural)", 6, 11},
        {"major (natural)", 7, 12},  {"major (natural)", 9, 16},   {"major (natural)", 14, 24},
        {"major (natural)", -1, -1}, {"major (natural)", -7, -12}, {"major (natural)", -8, -13},
        {"minor (harmonic)", 6, 11}, {"minor (harmonic)", -1, -1}, {"minor (harmonic)", -2, -4},
        {"minor (doric)", 6, 11},    {"minor (natural)", 6, 10},   {"major (soft)", 13, 22},
    };
    for (const auto& c : cases) {
        const Scale* scale = FindScale(c.scale);
        ASSERT_NE(scale, nullptr) << c.scale;
        EXPECT_EQ(scale->DegreeToSemitone(c.degree), c.semitone) << c.scale << " degree " << c.degree;
    }
}

TEST_F(ScaleTableTest, ExtremeDegreesAnswerAtOnce)
{
    const Scale* major = ScaleAt(0);
    // Whole octaves of seven members: degree 7k is 12k semitones.
    EXPECT_EQ(major->DegreeToSemitone(7 * 1000000), 12 * 1000000);
    EXPECT_EQ(major->DegreeToSemitone(-7 * 1000000), -12 * 1000000);
    // Just the sign is checked at the limits: 2147483647 is 7 * 306783378 + 1, which makes
    // 3681400538 semitones, more than a 32-bit int holds.
    EXPECT_GT(major->DegreeToSemitone(2147483647), 0);
    EXPECT_LT(major->DegreeToSemitone(-2147483647 - 1), 0);
}

TEST_F(ScaleTableTest, BuiltInTableInOrderAndLogged)
{
    const char* names[] = {"major (natural)", "major (harmonic)", "major (soft)",
                           "minor (natural)", "minor (harmonic)", "minor (doric)"};
    ASSERT_EQ(ScaleCount(), 6);
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(ScaleAt(i)->m_Name, names[i]);
        EXPECT_EQ(ScaleAt(i)->MemberCount(), 7);
        EXPECT_EQ(ScalePosition(ScaleAt(i)), i);
        expected.push_back(std::string("Registering scale: \"") + names[i] + "\"");
    }
    // Comparing whole lists also fails on an extra line or a different order.
    EXPECT_EQ(m_Log.Lines(), expected);
    EXPECT_EQ(ScaleAt(6), nullptr);
    EXPECT_EQ(ScaleAt(-1), nullptr);
    // Doric keeps its seventh member on step 11.
    EXPECT_TRUE(ScaleAt(5)->m_Steps[11]);
    EXPECT_FALSE(ScaleAt(5)->m_Steps[10]);
}

TEST_F(ScaleTableTest, FindScaleAcceptsAliasesAndFailsWithItsBox)
{
    RecordingFrontEnd frontEnd;
    EXPECT_STREQ(FindScale("mol (doric)")->m_Name, "minor (doric)");
    EXPECT_STREQ(FindScale("mol (natural)")->m_Name, "minor (natural)");
    EXPECT_STREQ(FindScale("mol (harmonic)")->m_Name, "minor (harmonic)");
    EXPECT_STREQ(FindScale("dur")->m_Name, "major (natural)");
    EXPECT_TRUE(frontEnd.Boxes().empty());

    // Names must match exactly: wrong case, a bare alias prefix, an empty name and a trailing
    // space each fail with one box.
    for (const char* bad : {"Major (natural)", "mol", "", "major (natural) "}) {
        EXPECT_EQ(FindScale(bad), nullptr) << bad;
    }
    const auto boxes = frontEnd.Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "fdgfdgfdG");
    EXPECT_EQ(boxes[0].text, "Failed to load scale");
}

TEST_F(ScaleTableTest, RandomScaleNameNeverPicksTheDefaultAndUsesOneDraw)
{
    RandomSeed(99);
    for (int i = 0; i < 500; ++i)
        EXPECT_NE(RandomScaleName(), "major (natural)");

    RandomSeed(5);
    const int d = RandomDraw();
    // Reseeding replays the draw held in d. Since d % 5 is 0 to 4, adding 1 skips the default at
    // position 0: a draw of 7 gives position 3.
    RandomSeed(5);
    EXPECT_EQ(RandomScaleName(), ScaleAt(1 + d % 5)->m_Name);
}

TEST_F(ScaleTableTest, TableHoldsTenAndRefusesMore)
{
    // The repeated name is deliberate: duplicates still take a slot each.
    for (int i = 6; i < ScaleTable::kCapacity; ++i)
        ASSERT_NE(RegisterScale("extra", {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}), nullptr);
    EXPECT_EQ(RegisterScale("one too many", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), nullptr);
    EXPECT_EQ(ScaleCount(), ScaleTable::kCapacity);
    EXPECT_TRUE(m_Log.Contains("one too many"));
    // Registering again starts the full table over instead of appending to it.
    RegisterBuiltInScales();
    EXPECT_EQ(ScaleCount(), 6);
}

}  // namespace
