/*
 * Runs a bounded first-in, first-out queue between one maker and one writing thread, guarded by
 * m_Lock. Put copies a piece in, Run takes it out and writes it, and Close lets the queue drain
 * before joining. One condition variable carries the news of room, work, closing and failure.
 */
#include "output/score/ChunkPipe.h"

#include <system_error>

ChunkPipe::ChunkPipe(std::function<bool(std::string_view)> write, size_t waiting)
    : m_Write(std::move(write)), m_Waiting(waiting)
{
    try {
        m_Thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the pieces are written as they come.
    }
}

ChunkPipe::~ChunkPipe() { Close(); }

void ChunkPipe::Put(std::string_view piece)
{
    if (!m_Thread.joinable()) {
        m_Failed = m_Failed || !m_Write(piece);
        return;
    }
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Changed.wait(lock, [this] { return m_Pieces.size() < m_Waiting || m_Failed; });
    if (m_Failed)
        return;
    m_Pieces.emplace_back(piece);
    m_Changed.notify_all();
}

bool ChunkPipe::Close()
{
    if (m_Thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Closed = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }
    return !m_Failed;
}

void ChunkPipe::Run()
{
    for (;;) {
        std::string piece;
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Changed.wait(lock, [this] { return !m_Pieces.empty() || m_Closed; });
            // m_Closed alone does not end the loop: pieces still queued are written first.
            if (m_Pieces.empty())
                return;
            piece = std::move(m_Pieces.front());
            m_Pieces.pop_front();
        }
        // Room is announced before the write, which runs unlocked so the maker can queue
        // meanwhile.
        m_Changed.notify_all();
        if (!m_Write(piece)) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Failed = true;
            m_Pieces.clear();
            // Wakes a Put waiting on a full queue.
            m_Changed.notify_all();
            return;
        }
    }
}
