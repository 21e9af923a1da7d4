// The cores a process may use are those of its CPU set: held to one, it is told one.
#include "base/CpuSet.h"

#include <gtest/gtest.h>

#include <sched.h>

TEST(CpuSet, UsableCoresFollowTheCpuSetOfTheProcess)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(UsableCores(), CPU_COUNT(&all));

    // Held to its first core (as taskset -c N holds it), the thread is told one.
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableCores(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}
