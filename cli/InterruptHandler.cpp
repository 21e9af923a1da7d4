#include "cli/InterruptHandler.h"

#include "cli/TempFileRegistry.h"

#include <atomic>
#include <csignal>

namespace {
std::atomic<int> g_Signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnSignal(int signal)
{
    int expected = 0;
    if (!g_Signal.compare_exchange_strong(expected, signal)) {
        // Asked twice: stop waiting for a clean end, but take the half-written
        // temporary files along.
        TempFileRegistry::UnlinkAll();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}
}  // namespace

void InterruptHandler::Install()
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Library threads (the synthesizer's audio thread) may take the signal:
    // let their system calls carry on. The commands poll the flag every 100 ms.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader that goes away (`--json - | head`) is a write error to report, not a
    // sudden death that would leave the temporary file behind.
    std::signal(SIGPIPE, SIG_IGN);
}

bool InterruptHandler::Requested() { return g_Signal.load() != 0; }

int InterruptHandler::Signal() { return g_Signal.load(); }

int InterruptHandler::ExitStatus() { return 128 + (Signal() != 0 ? Signal() : SIGINT); }
