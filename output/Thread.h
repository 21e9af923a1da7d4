#pragma once
// Runs one virtual operation on a thread of its own; can begin again after it ended.
// Begin, End and ReleaseHandle belong to the thread that owns the object (the UI
// thread for the application object); ThreadProc runs on the new thread; IsRunning
// may be read from any thread.
#include <atomic>
#include <cstdint>
#include <thread>

class Thread {
public:
    Thread() = default;
    virtual ~Thread();  // Thread::End, then "Thread Destroyed Successfuly"

    // Starts the thread (ending a live one first); answers whether it could be created.
    bool Begin();
    // Waits for the thread procedure to return and forgets the thread. Does not ask it to stop.
    void End();
    // Forgets the thread without waiting (it runs on detached).
    void ReleaseHandle();

    // Any thread.
    bool IsRunning() const { return m_Running.load(); }
    uint32_t ThreadId() const { return m_ThreadId; }

protected:
    virtual int ThreadProc() = 0;

private:
    std::thread m_Handle;
    uint32_t m_ThreadId = 0;
    std::atomic<bool> m_Running{false};
};
