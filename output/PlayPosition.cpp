#include "output/PlayPosition.h"

PlayPositionMailbox& PlayPositionMailbox::Instance()
{
    static PlayPositionMailbox mailbox;
    return mailbox;
}

void PlayPositionMailbox::Publish(const PlayPosition& position)
{
    const uint32_t sequence = m_Sequence.load(std::memory_order_relaxed);
    m_Sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_Part.store(position.m_Part, std::memory_order_relaxed);
    m_Bar.store(position.m_Bar, std::memory_order_relaxed);
    m_Beat.store(position.m_Beat, std::memory_order_relaxed);
    m_Beats.store(position.m_Beats, std::memory_order_relaxed);
    m_Playing.store(position.m_Playing, std::memory_order_relaxed);
    m_Sequence.store(sequence + 2, std::memory_order_release);
}

PlayPosition PlayPositionMailbox::Read() const
{
    PlayPosition position;
    for (;;) {
        const uint32_t before = m_Sequence.load(std::memory_order_acquire);
        if (before & 1u)
            continue;
        position.m_Part = m_Part.load(std::memory_order_relaxed);
        position.m_Bar = m_Bar.load(std::memory_order_relaxed);
        position.m_Beat = m_Beat.load(std::memory_order_relaxed);
        position.m_Beats = m_Beats.load(std::memory_order_relaxed);
        position.m_Playing = m_Playing.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_Sequence.load(std::memory_order_relaxed) == before)
            return position;
    }
}
