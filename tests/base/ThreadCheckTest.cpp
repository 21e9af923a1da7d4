// The UI thread is the one recorded; the check stops a debug build when
// another thread makes a UI-thread call, and costs nothing in release.
#include "base/ThreadCheck.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

bool OnUiThreadElsewhere()
{
    bool result = true;
    std::thread([&result] { result = OnUiThread(); }).join();
    return result;
}

void UiThreadOnly() { KANTRIX_ASSERT_UI_THREAD(); }

TEST(ThreadCheck, OnlyTheRecordedThreadIsTheUiThread)
{
    // Nothing recorded yet (no application object in this program): every thread may set up.
    EXPECT_TRUE(OnUiThread());
    EXPECT_TRUE(OnUiThreadElsewhere());

    RecordUiThread();
    EXPECT_TRUE(OnUiThread());
    EXPECT_FALSE(OnUiThreadElsewhere());
    UiThreadOnly();  // fine here

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH(std::thread(UiThreadOnly).join(),
                       "UiThreadOnly \\(.*ThreadCheckTest.cpp:[0-9]+\\) is for the UI thread only, called from "
                       "another thread");
}

}  // namespace

namespace {

TEST(ThreadCheck, ALongTaskThreadHoldingTheLoanTakesTurnsWithTheUiThread)
{
    RecordUiThread();
    bool during = false;
    bool after = true;
    std::thread([&] {
        {
            const UiThreadLoan loan;
            during = OnUiThread();
        }
        after = OnUiThread();
    }).join();
    EXPECT_TRUE(during);
    EXPECT_FALSE(after);
    EXPECT_TRUE(OnUiThread());  // the UI thread keeps its part meanwhile and after
    EXPECT_FALSE(OnUiThreadElsewhere());
}

}  // namespace
