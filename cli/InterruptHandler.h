#pragma once
// Ctrl-C (SIGINT) and SIGTERM ask the tool to stop cleanly: the handler only
// raises a flag that the commands poll, so playback can send its stop
// sequence and no half-written file stays behind. A second Ctrl-C while the
// first is still being handled ends the process at once, for a script that
// never returns (removing the temporary files first). A closed pipe on standard output becomes a write error.
class InterruptHandler {
public:
    static void Install();
    static bool Requested();
    // The signal that asked (SIGINT, SIGTERM), 0 for none.
    static int Signal();
    // The exit status of a stop: 128 + the signal (130 for Ctrl-C, 143 for SIGTERM).
    static int ExitStatus();
};
