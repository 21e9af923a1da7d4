#include "output/PlaybackSignal.h"

void PlaybackSignal::RequestStop()
{
    m_Stop = true;
    Wake();
}

void PlaybackSignal::Wake()
{
    // Taken before the notification: a loop between its check and its wait holds the
    // lock, so the change it did not see cannot be notified before it waits.
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        m_WokenAt = std::chrono::steady_clock::now();
    }
    m_Woken.notify_all();
}

std::optional<double> PlaybackSignal::WaitWhileIdle(const std::function<bool()>& playing)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    const auto done = [&] { return m_Stop.load() || playing(); };
    if (done())
        return std::nullopt;
    m_Woken.wait(lock, done);
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - m_WokenAt;
    return since.count() > 0.0 ? since.count() : 0.0;
}
