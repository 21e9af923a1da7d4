#include "output/PlaybackSignal.h"

void PlaybackSignal::RequestStop()
{
    m_Stop = true;
    Wake();
}

void PlaybackSignal::Wake()
{
    // Taken and let go before the notification: a loop between its check and its wait
    // holds the lock, so the change it did not see cannot be notified before it waits.
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
    }
    m_Woken.notify_all();
}

bool PlaybackSignal::WaitWhileIdle(const std::function<bool()>& playing)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    const auto done = [&] { return m_Stop.load() || playing(); };
    if (done())
        return false;
    m_Woken.wait(lock, done);
    return true;
}
