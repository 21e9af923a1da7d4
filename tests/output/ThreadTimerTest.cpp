#include "output/Thread.h"
#include "output/Timer.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using testing_support::LogInTempFolder;

namespace {

// A thread body that runs until its owner raises the stop request.
class StoppableThread : public Thread {
public:
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Runs{0};
    std::atomic<int> m_Finished{0};

protected:
    int ThreadProc() override
    {
        ++m_Runs;
        while (!m_Stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++m_Finished;
        return 0;
    }
};

void WaitUntilIdle(const Thread& thread)
{
    while (thread.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<std::string> ThreadLines(const LogInTempFolder& log)
{
    std::vector<std::string> lines;
    for (const auto& line : log.Lines())
        if (line.rfind("Thread", 0) == 0)
            lines.push_back(line);
    return lines;
}

}  // namespace

TEST(Thread, EndOnFinishedThreadJoinsAndForgetsIt)
{
    LogInTempFolder log;
    {
        StoppableThread thread;
        thread.m_Stop = true;
        ASSERT_TRUE(thread.Begin());
        WaitUntilIdle(thread);
        thread.End();
        thread.End();  // nothing left to wait for: no second pair of lines
        EXPECT_EQ(thread.m_Finished, 1);
    }
    EXPECT_EQ(ThreadLines(log), (std::vector<std::string>{
                                    "Thread::Begin() Thread Started Sucessfuly",
                                    "Thread::End() Waiting for thread to end...",
                                    "Thread::End() Thread Ended Sucessfuly",
                                    "Thread Destroyed Successfuly",
                                }));
}

TEST(Thread, BeginOnLiveThreadWaitsForItFirst)
{
    LogInTempFolder log;
    StoppableThread thread;
    ASSERT_TRUE(thread.Begin());
    EXPECT_TRUE(thread.IsRunning());
    // The owner's stop request arrives a little later, while Begin waits.
    std::thread owner([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        thread.m_Stop = true;
    });
    ASSERT_TRUE(thread.Begin());
    EXPECT_GE(thread.m_Finished.load(), 1);  // the first run returned before the second began
    owner.join();
    thread.End();
    EXPECT_EQ(thread.m_Runs, 2);
    EXPECT_EQ(thread.m_Finished, 2);
    EXPECT_EQ(ThreadLines(log), (std::vector<std::string>{
                                    "Thread::Begin() Thread Started Sucessfuly",
                                    "Thread::End() Waiting for thread to end...",
                                    "Thread::End() Thread Ended Sucessfuly",
                                    "Thread::Begin() Thread Started Sucessfuly",
                                    "Thread::End() Waiting for thread to end...",
                                    "Thread::End() Thread Ended Sucessfuly",
                                }));
}

TEST(Thread, ReleaseHandleLetsTheThreadRunOnWithoutWaiting)
{
    LogInTempFolder log;
    StoppableThread thread;
    ASSERT_TRUE(thread.Begin());
    thread.ReleaseHandle();
    thread.End();  // no handle: returns at once, logs nothing
    EXPECT_TRUE(thread.IsRunning());
    thread.m_Stop = true;
    WaitUntilIdle(thread);
    EXPECT_EQ(thread.m_Finished, 1);
    EXPECT_FALSE(log.Contains("Thread::End()"));
    // And it can begin again after being let go.
    ASSERT_TRUE(thread.Begin());
    thread.End();
    EXPECT_EQ(thread.m_Runs, 2);
}

TEST(Timer, FirstUpdateMeasuresFromConstruction)
{
    for (bool counter : {true, false}) {
        LogInTempFolder log;
        {
            Timer timer(counter);
            EXPECT_EQ(timer.UsesPerformanceCounter(), counter);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            const int64_t ticks = timer.Update();
            EXPECT_GE(ticks, 0);
            const double first = timer.GetElapsed();
            EXPECT_GE(first, 0.0);
            if (counter) {
                EXPECT_GT(first, 0.0);  // nanosecond ticks cannot miss 3 ms of sleep
            }
            timer.Update();
            EXPECT_GE(timer.GetElapsed(), 0.0);
        }
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{
                      counter ? "Timer Created using PerformanceCounter" : "Timer Created NOT using PerformanceCounter",
                      "Timer Destroyed Successfully",
                  }));
    }
}

TEST(Timer, ElapsedAddsUpToTheTimeAcrossUpdates)
{
    // Read the clock before the timer exists: its first step counts from its construction.
    const auto start = std::chrono::steady_clock::now();
    Timer timer(true);
    double total = 0.0;
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        timer.Update();
        total += timer.GetElapsed();
    }
    const double outside = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The sum of the steps is the time between construction and the last update: never more than what passed.
    EXPECT_GT(total, 0.0);
    EXPECT_LE(total, outside + 1e-6);
}
