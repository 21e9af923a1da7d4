/*
 * Checks the order of musical times: the bar number decides first, the position only within equal
 * bars, and no position is carried over into the next bar. Events follow the same order by their
 * start, so end, pitch and velocity have no say.
 */
#include "model/Event.h"
#include "model/Time.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TimeOrder, BarsComeFirstThenPositions)
{
    const struct {
        Time a, b;
        int compare;
        bool atOrAfter;
    } cases[] = {
        {{-1, 3.5}, {0, -1.0}, -1, false},  // an earlier-numbered bar sorts first even when later in time
        {{0, -1.0}, {-1, 3.5}, 1, true},   {{2, 1.0}, {2, 1.0}, 0, true}, {{2, 0.5}, {2, 1.0}, -1, false},
        {{2, 1.5}, {2, 1.0}, 1, true},     {{3, 0.0}, {2, 4.0}, 1, true},  // never normalised: (2, 4.0) is not (3, 0.0)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareTimes(c.a, c.b), c.compare) << c.a.m_Bar << "," << c.a.m_Pos;
        EXPECT_EQ(IsAtOrAfter(c.a, c.b), c.atOrAfter) << c.a.m_Bar << "," << c.a.m_Pos;
    }
    const Time t = CreateTime(2, 4.0);
    EXPECT_EQ(t.m_Bar, 2);
    EXPECT_EQ(t.m_Pos, 4.0);
}

TEST(TimeOrder, EventsCompareByStartAlone)
{
    Event a{{1, 2.0}, {1, 3.0}, 5, 127};
    Event b{{1, 2.0}, {9, 0.0}, -40, 3};
    EXPECT_EQ(CompareEventStarts(a, b), 0);
    b.start.m_Pos = 2.25;
    EXPECT_EQ(CompareEventStarts(a, b), -1);
    EXPECT_EQ(CompareEventStarts(b, a), 1);
    EXPECT_EQ(EventList{}.size(), 0u);
}

TEST(TimeOrder, NotANumberPositionIsNeitherLessNorGreater)
{
    // Both "less" and "greater" are false for NaN, so with equal bars the comparison falls through
    // to 0, and IsAtOrAfter has to agree with that by answering true.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CompareTimes({0, nan}, {0, 1.0}), 0);
    EXPECT_TRUE(IsAtOrAfter({0, nan}, {0, 1.0}));
}

}  // namespace
