#include "cli/InterruptHandler.h"

#include "base/SafeFileWriter.h"
#include "cli/TempFileRegistry.h"
#include "script/ScriptRunner.h"

#include <unistd.h>
#include <atomic>
#include <csignal>

namespace {
std::atomic<int> g_Signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");

// Ends the process as the signal would have, without waiting for a clean end,
// but takes the half-written temporary files along. Async-signal-safe. Inside
// that signal's own handler the raised signal waits until the handler returns.
void EndNow(int signal)
{
    TempFileRegistry::UnlinkAll();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void OnSignal(int signal)
{
    int expected = 0;
    if (!g_Signal.compare_exchange_strong(expected, signal)) {
        // Asked twice: stop waiting for a clean end.
        EndNow(signal);
        return;
    }
    // A running script ends at its next step, and no other starts.
    RequestScriptStop();
    // A command blocked where it does not look at the flag (a system call that
    // waits for ever, a library that does not return) still ends on this one signal.
    alarm(InterruptHandler::kGraceSeconds);
}

extern "C" void OnGraceOver(int)
{
    const int signal = g_Signal.load();
    if (signal == 0)
        return;
    EndNow(signal);
    _exit(128 + signal);  // should the signal be blocked on this thread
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
    struct sigaction grace {};
    grace.sa_handler = OnGraceOver;
    sigemptyset(&grace.sa_mask);
    grace.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &grace, nullptr);
    // A reader that goes away (`--json - | head`) is a write error to report, not a
    // sudden death that would leave the temporary file behind; so is a file-size limit.
    std::signal(SIGPIPE, SIG_IGN);
    SafeFileWriter::ReportFileSizeLimitAsError();
}

bool InterruptHandler::Requested() { return g_Signal.load() != 0; }

int InterruptHandler::Signal() { return g_Signal.load(); }

int InterruptHandler::ExitStatus() { return 128 + (Signal() != 0 ? Signal() : SIGINT); }
