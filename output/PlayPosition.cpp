#include "output/PlayPosition.h"

PlayPositionMailbox& PlayPositionMailbox::Instance()
{
    static PlayPositionMailbox mailbox;
    return mailbox;
}

void PlayPositionMailbox::Publish(const PlayPosition& position)
{
    // The sequence goes odd for the writer that takes it. The playback thread is the
    // writer; StartPlayback and StopPlayback also publish from the UI thread
    // (while the thread idles or is ending), and a second writer that finds a publish
    // under way waits those few stores out instead of interleaving with them.
    uint32_t sequence = m_Sequence.load(std::memory_order_relaxed);
    for (;;) {
        if (sequence & 1u) {
            sequence = m_Sequence.load(std::memory_order_relaxed);
            continue;
        }
        if (m_Sequence.compare_exchange_weak(sequence, sequence + 1, std::memory_order_acq_rel,
                                             std::memory_order_relaxed))
            break;
    }
    // Release stores (plain stores on x86): a reader that sees one of them also sees
    // the odd sequence before it, and tries again.
    m_Part.store(position.m_Part, std::memory_order_release);
    m_Bar.store(position.m_Bar, std::memory_order_release);
    m_Beat.store(position.m_Beat, std::memory_order_release);
    m_Beats.store(position.m_Beats, std::memory_order_release);
    m_Playing.store(position.m_Playing, std::memory_order_release);
    m_Sequence.store(sequence + 2, std::memory_order_release);
}

PlayPosition PlayPositionMailbox::Read() const
{
    PlayPosition position;
    for (;;) {
        const uint32_t before = m_Sequence.load(std::memory_order_acquire);
        if (before & 1u)
            continue;
        // Acquire loads keep the second look at the sequence after them.
        position.m_Part = m_Part.load(std::memory_order_acquire);
        position.m_Bar = m_Bar.load(std::memory_order_acquire);
        position.m_Beat = m_Beat.load(std::memory_order_acquire);
        position.m_Beats = m_Beats.load(std::memory_order_acquire);
        position.m_Playing = m_Playing.load(std::memory_order_acquire);
        if (m_Sequence.load(std::memory_order_relaxed) == before)
            return position;
    }
}
