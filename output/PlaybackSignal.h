#pragma once
// The stop request of a playback loop, and what wakes the loop while nothing
// plays. The thread's owner lowers the request before it starts the thread
// and raises it to end the thread; the loop reads it at every step and, while
// its song does not play, waits on it instead of stepping, so that both a stop
// request and the start of a song reach it at once.
//
// Threads: RequestStop, StopRequested and Wake on any thread; Clear by the
// thread's owner while no loop runs; WaitWhileIdle on the playback thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class PlaybackSignal {
public:
    // Raises the request and wakes a waiting loop.
    void RequestStop();
    bool StopRequested() const { return m_Stop.load(); }
    // Lowers the request (before a thread is started on this signal).
    void Clear() { m_Stop = false; }
    // Wakes a waiting loop, which then asks its `playing` again (after a song started).
    void Wake();
    // Waits while neither a stop is requested nor `playing()` answers true; `playing` is
    // asked again after every wake-up. When it waited, answers the seconds since the
    // last Wake (the song started then, however long the thread took to run again).
    std::optional<double> WaitWhileIdle(const std::function<bool()>& playing);

private:
    std::atomic<bool> m_Stop{false};
    std::mutex m_Lock;  // held only across the check and the wait, and by the waking side
    std::condition_variable m_Woken;
    std::chrono::steady_clock::time_point m_WokenAt;  // under m_Lock
};
