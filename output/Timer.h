#pragma once
// Measures the real time between two updates: steady_clock nanoseconds as
// the performance counter, or whole milliseconds as the fallback.
#include <cstdint>

class Timer {
public:
    explicit Timer(bool usePerformanceCounter);
    ~Timer();  // "Timer Destroyed Successfully"

    // New reading; elapsed = (current - previous) x seconds per tick. Returns the tick difference.
    int64_t Update();
    double GetElapsed() const { return m_Elapsed; }
    bool UsesPerformanceCounter() const { return m_UsesPerformanceCounter; }

private:
    int64_t Now() const;

    bool m_UsesPerformanceCounter = false;
    double m_Elapsed = 0.0;
    double m_SecondsPerTick = 0.001;
    int64_t m_Current = 0;
    int64_t m_Previous = 0;
};
