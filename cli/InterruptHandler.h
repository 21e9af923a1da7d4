#pragma once
// Ctrl-C (SIGINT) and SIGTERM ask the tool to stop cleanly: the handler
// raises a flag that the commands poll, so playback can send its stop
// sequence and no half-written file stays behind, and asks the running script
// to stop. A command that has not ended kGraceSeconds after the signal (it is
// blocked somewhere that does not poll) is ended then, as is one that gets a
// second Ctrl-C, removing the temporary files first. A closed pipe on standard
// output becomes a write error.
class InterruptHandler {
public:
    static constexpr unsigned kGraceSeconds = 5;

    static void Install();
    static bool Requested();
    // The signal that asked (SIGINT, SIGTERM), 0 for none.
    static int Signal();
    // The exit status of a stop: 128 + the signal (130 for Ctrl-C, 143 for SIGTERM).
    static int ExitStatus();
};
