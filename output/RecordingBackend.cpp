/*
 * Appends each sent message and volume to lists in memory and hands out copies, so a caller can go
 * through them while other threads keep sending. After Close the lists stop growing but stay
 * readable, and Clear empties them without reopening.
 */
#include "output/RecordingBackend.h"

RecordingBackend::RecordingBackend(size_t expected, std::string name) : m_Name(std::move(name))
{
    m_Messages.reserve(expected);
}

void RecordingBackend::Send(uint32_t message)
{
    // Read before the lock is taken, so waiting for another thread does not delay the recorded
    // time; with several senders the stored order may differ from the order of times.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_Lock);
    if (!m_Closed)
        m_Messages.push_back({message, now});
}

void RecordingBackend::SetVolume(uint32_t levels)
{
    std::lock_guard lock(m_Lock);
    if (!m_Closed)
        m_Volumes.push_back(levels);
}

void RecordingBackend::Close()
{
    std::lock_guard lock(m_Lock);
    m_Closed = true;
}

std::vector<RecordedMessage> RecordingBackend::Messages() const
{
    std::lock_guard lock(m_Lock);
    return m_Messages;
}

std::vector<uint32_t> RecordingBackend::Packed() const
{
    std::lock_guard lock(m_Lock);
    std::vector<uint32_t> packed;
    packed.reserve(m_Messages.size());
    for (const auto& m : m_Messages)
        packed.push_back(m.message);
    return packed;
}

std::vector<uint32_t> RecordingBackend::Volumes() const
{
    std::lock_guard lock(m_Lock);
    return m_Volumes;
}

bool RecordingBackend::IsClosed() const
{
    std::lock_guard lock(m_Lock);
    return m_Closed;
}

void RecordingBackend::Clear()
{
    std::lock_guard lock(m_Lock);
    m_Messages.clear();
    m_Volumes.clear();
}
