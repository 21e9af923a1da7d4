#pragma once
// A copy of the program folder in a temporary directory: the real
// kantrix-cli executable, the fixture scripts of tests/fixtures/cli/scripts
// and the help folder. Tests run the executable there as a user would, with
// its stdout, stderr and exit status captured.
#include "support/TestSupport.h"

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CliRun {
    int m_Status = -1;  // exit status, or -1 when killed by a signal
    int m_Signal = 0;   // the signal that ended it, 0 for none
    std::string m_Out;
    std::string m_Err;

    // The lines of stderr (stdout), without empty ones.
    std::vector<std::string> ErrLines() const;
    std::vector<std::string> OutLines() const;
};

// A started process whose output is collected in the background until Wait.
class CliProcess {
public:
    CliProcess(pid_t pid, int outFd, int errFd);
    ~CliProcess();  // kills and reaps a process still running
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void Signal(int signal);
    // Reads until both pipes close and the process ended; kills it after `timeoutSeconds`.
    CliRun Wait(double timeoutSeconds = 300);
    // Reads what is available for up to `seconds`; answers whether `text` appeared on stderr.
    bool WaitForErr(const std::string& text, double seconds);

private:
    void Pump(int timeoutMs);

    pid_t m_Pid;
    int m_OutFd;
    int m_ErrFd;
    CliRun m_Run;
    bool m_Reaped = false;
};

class CliProgramFolder {
public:
    CliProgramFolder();

    const std::filesystem::path& Dir() const { return m_Dir.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return m_Dir.Path() / name; }
    std::filesystem::path Scripts() const { return m_Dir.Path() / "scripts"; }

    // Runs kantrix-cli with the arguments, the working directory being the
    // program folder, with `env` added to the environment.
    CliRun Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) const;
    std::unique_ptr<CliProcess> Start(const std::vector<std::string>& args,
                                      const std::map<std::string, std::string>& env = {}) const;
    // The same with standard error on a terminal (a pseudo-terminal whose output is m_Err).
    CliRun RunOnTerminal(const std::vector<std::string>& args) const;

    std::string LogText() const;
    // The folder's files (recursively, relative paths), to show nothing was left behind.
    std::vector<std::string> Files(const std::filesystem::path& sub = {}) const;
    // Whether the audio of a file whose name holds `name` is being rendered now: a log
    // of the folder (log.txt, or a batch worker's log-worker-K.txt) says the render
    // began and not yet that it was done. Empty `name`: any file.
    bool RenderingAudio(const std::string& name = {}) const;

private:
    testing_support::TempDir m_Dir;
};

// Runs a command (argument list, no shell) and captures it; for python3 checks.
CliRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& workingDir = {});

// The first python3 on PATH that has mido (python3-mido), "" when none has.
std::string MidoPython();
// Evaluates a Python expression over `file` after the statement `read` (sys.argv[1] is
// the file; csv and json are imported) and answers what print() writes, without the
// line end; "<error: ...>" on failure.
std::string PythonValue(const std::filesystem::path& file, const std::string& read, const std::string& expression);
// The same over the JSON document in `file`, bound to `d`.
std::string JsonValue(const std::filesystem::path& file, const std::string& expression);
