#include "output/Timer.h"

#include "base/Log.h"

#include <chrono>

namespace {

int64_t CounterNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The millisecond system time: a 32-bit count, widened with its upper 32 bits 0.
int64_t MillisecondsNow()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return static_cast<int64_t>(static_cast<uint32_t>(ms));
}

}  // namespace

Timer::Timer(bool usePerformanceCounter)
{
    // steady_clock is always there (nanosecond ticks): it is the performance counter.
    constexpr int64_t frequency = 1'000'000'000;
    if (usePerformanceCounter) {
        Log::Write("Timer Created using PerformanceCounter");
        m_UsesPerformanceCounter = true;
        m_SecondsPerTick = 1.0 / static_cast<double>(frequency);
        m_Previous = CounterNow();
    } else {
        Log::Write("Timer Created NOT using PerformanceCounter");
        m_UsesPerformanceCounter = false;
        m_SecondsPerTick = 0.001;
        m_Previous = MillisecondsNow();
    }
    m_Current = m_Previous;
}

Timer::~Timer() { Log::Write("Timer Destroyed Successfully"); }

int64_t Timer::Now() const { return m_UsesPerformanceCounter ? CounterNow() : MillisecondsNow(); }

int64_t Timer::Update()
{
    m_Current = Now();
    int64_t ticks = m_Current - m_Previous;
    // The 32-bit millisecond count wraps after about 49.7 days; taking the
    // difference modulo 2^32 keeps the step positive across the wrap.
    if (!m_UsesPerformanceCounter)
        ticks = static_cast<int64_t>(static_cast<uint32_t>(m_Current) - static_cast<uint32_t>(m_Previous));
    m_Elapsed = static_cast<double>(ticks) * m_SecondsPerTick;
    m_Previous = m_Current;
    return ticks;
}
