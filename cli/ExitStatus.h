#pragma once
// The tool's exit statuses. Scripts and other tools rely on them.
enum ExitStatus : int {
    kExitOk = 0,             // everything asked for was done
    kExitFailure = 1,        // something failed; a message on stderr names the file or script
    kExitUsage = 2,          // the command line was wrong
    kExitInterrupted = 130,  // stopped by Ctrl-C (128 + SIGINT), cleanly; SIGTERM gives 143
};
