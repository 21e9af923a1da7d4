#pragma once
// Hands pieces of a file from the thread that makes them to a thread of its
// own that writes them (into the file, or the deflater of a compressed one),
// so that making and writing overlap. At most a few pieces wait at once: the
// maker waits when the writer falls behind, and memory stays bounded.
//
// Threads: Put and Close on the maker's thread; `write` runs on the pipe's
// thread, or on the maker's own when no thread could be started.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class ChunkPipe {
public:
    // `write` answers false to stop: the pieces after it are dropped.
    explicit ChunkPipe(std::function<bool(std::string_view)> write, size_t waiting = 4);
    ~ChunkPipe();  // Close()
    ChunkPipe(const ChunkPipe&) = delete;
    ChunkPipe& operator=(const ChunkPipe&) = delete;

    void Put(std::string_view piece);
    // Waits until every piece is written; answers whether all were.
    bool Close();

private:
    void Run();

    std::function<bool(std::string_view)> m_Write;
    size_t m_Waiting;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<std::string> m_Pieces;
    bool m_Closed = false;
    bool m_Failed = false;
    std::thread m_Thread;
};
