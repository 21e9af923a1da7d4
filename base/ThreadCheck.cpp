/*
 * Keeps the ids of the user-interface thread and of one borrowing thread in two atomics, so that
 * any thread can compare itself with them without a lock.
 */
#include "base/ThreadCheck.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
// A default id is no thread: nothing recorded yet.
std::atomic<std::thread::id> g_UiThread{};
// There is one slot, so a second loan would replace the first, and the end of either clears it.
std::atomic<std::thread::id> g_LoanThread{};
}  // namespace

void RecordUiThread() { g_UiThread.store(std::this_thread::get_id(), std::memory_order_release); }

bool OnUiThread()
{
    const std::thread::id ui = g_UiThread.load(std::memory_order_acquire);
    const std::thread::id self = std::this_thread::get_id();
    return ui == std::thread::id() || ui == self || g_LoanThread.load(std::memory_order_acquire) == self;
}

UiThreadLoan::UiThreadLoan() { g_LoanThread.store(std::this_thread::get_id(), std::memory_order_release); }

UiThreadLoan::~UiThreadLoan() { g_LoanThread.store(std::thread::id(), std::memory_order_release); }

// The line is flushed before the abort, which need not flush streams itself.
void CheckUiThread(const char* function, const char* file, int line)
{
    if (OnUiThread())
        return;
    std::fprintf(stderr, "%s (%s:%d) is for the UI thread only, called from another thread\n", function, file, line);
    std::fflush(stderr);
    std::abort();
}
