#include "output/Thread.h"

#include "base/Log.h"

#include <functional>
#include <system_error>

Thread::~Thread()
{
    End();
    Log::Write("Thread Destroyed Successfuly");
}

bool Thread::Begin()
{
    if (m_Handle.joinable())
        End();

    // Raised before the thread exists, so that a procedure that returns at
    // once cannot have its "finished" overwritten by a late "started".
    m_Running = true;
    try {
        m_Handle = std::thread([this] {
            ThreadProc();
            m_Running = false;
        });
    } catch (const std::system_error&) {
        m_Running = false;
        Log::Write("Thread::Begin() ERROR - Thread Can not be created");
        return false;
    }
    m_ThreadId = static_cast<uint32_t>(std::hash<std::thread::id>{}(m_Handle.get_id()));
    Log::Write("Thread::Begin() Thread Started Sucessfuly");
    return true;
}

void Thread::End()
{
    if (!m_Handle.joinable())
        return;
    Log::Write("Thread::End() Waiting for thread to end...");
    m_Running = false;
    if (m_Handle.get_id() == std::this_thread::get_id()) {
        // A thread cannot wait for itself; it is let go to finish on its own.
        m_Handle.detach();
    } else {
        m_Handle.join();
    }
    Log::Write("Thread::End() Thread Ended Sucessfuly");
}

void Thread::ReleaseHandle()
{
    if (m_Handle.joinable())
        m_Handle.detach();
}
