/*
 * Starts programs as child processes, collects what they print and how they end, and sets up the
 * temporary folder in which the command-line tool is run. The run methods and RunProgram go
 * through Spawn, which redirects the child's streams and hands the parent's ends to a CliProcess.
 * From there Pump is the only reader: Wait and WaitForErr call it in a loop, and its text gathers
 * in m_Run until Wait reaps the child and returns a copy. The Python helpers build on RunProgram
 * to examine output files, and the log helpers read what the tool left in its folder.
 */
#include "cli/CliProgramFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// stderr on the slave side of a pseudo-terminal: err[0] is the master, err[1] the slave.
bool OpenTerminal(int err[2])
{
    // O_NOCTTY here and on the slave keeps the pseudo-terminal from becoming the controlling
    // terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return false;
    const char* name = ::ptsname(master);
    const int slave = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0) {
        ::close(master);
        return false;
    }
    // Same layout as pipe2, read end first, so Spawn handles a terminal and a pipe alike.
    err[0] = master;
    err[1] = slave;
    return true;
}

std::unique_ptr<CliProcess> Spawn(const std::vector<std::string>& argv, const fs::path& workingDir,
                                  const std::map<std::string, std::string>& env, bool terminal = false)
{
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || !(terminal ? OpenTerminal(err) : ::pipe2(err, O_CLOEXEC) == 0))
        return nullptr;

    // The child gets its descriptors only through these actions. The pipe ends are close-on-exec,
    // while the copies dup2 makes on 1 and 2 are not, so the program sees just the standard
    // streams. Standard input is /dev/null: a read from it ends at once instead of waiting for a
    // user.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // File actions run before the program is executed, so a relative argv[0] is resolved from
    // workingDir.
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

    // Inherited entries whose name is in env are left out before the new ones are added, so an
    // override never appears beside the old value.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto name = entry.substr(0, entry.find('='));
        if (!env.count(name))
            envText.push_back(entry);
    }
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    // The pointers refer to the strings in envText, which must not grow from here on. The list
    // ends with a null pointer, as does argp below.
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    // The parent must give up its write ends: as long as one stays open, reading never reports the
    // end of the stream and Wait would run into its timeout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return nullptr;
    }
    return std::make_unique<CliProcess>(pid, out[0], err[0]);
}

// Every executable `name` in the folders of PATH (`fallback` when PATH is not set), in PATH's order.
std::vector<fs::path> ExecutablesOnPath(const std::string& name, const char* fallback)
{
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : fallback;
    std::vector<fs::path> found;
    size_t start = 0;
    // Using <= also visits an empty entry after a trailing colon. For "/usr/bin:/bin" (13
    // characters) start goes 0, 9, 14 and the loop ends. An empty entry gives the bare name,
    // meaning the current directory, as in a shell.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            found.push_back(candidate);
        start = end + 1;
    }
    return found;
}

void CopyTree(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace

namespace {
// Splits at line feeds and drops the carriage return a terminal puts before each, so "a\r\n\r\nb"
// gives "a" and "b". A carriage return inside a line, as in a redrawn progress line, stays.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
}  // namespace

std::vector<std::string> CliRun::ErrLines() const { return LinesOf(m_Err); }

std::vector<std::string> CliRun::OutLines() const { return LinesOf(m_Out); }

CliProcess::CliProcess(pid_t pid, int outFd, int errFd) : m_Pid(pid), m_OutFd(outFd), m_ErrFd(errFd) {}

CliProcess::~CliProcess()
{
    // After Wait the process id is free for the system to reuse, so only a child not yet reaped
    // may be killed here.
    if (!m_Reaped) {
        ::kill(m_Pid, SIGKILL);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
    }
    if (m_OutFd >= 0)
        ::close(m_OutFd);
    if (m_ErrFd >= 0)
        ::close(m_ErrFd);
}

// For use before Wait: once the child is reaped, the id may belong to another process.
void CliProcess::Signal(int signal) { ::kill(m_Pid, signal); }

void CliProcess::Pump(int timeoutMs)
{
    // A closed stream has descriptor -1, which poll ignores, so the other one can still be read.
    pollfd fds[2] = {{m_OutFd, POLLIN, 0}, {m_ErrFd, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) <= 0)
        return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        // A terminal's master reports the end as a read error (EIO on Linux) once the slave is
        // closed, where a pipe returns 0. Both close the descriptor and set it to -1, the sign for
        // the callers that the stream is finished. EINTR and EAGAIN leave it open for the next
        // round.
        if (n > 0) {
            (i == 0 ? m_Run.m_Out : m_Run.m_Err).append(buffer, size_t(n));
        } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            ::close(fds[i].fd);
            (i == 0 ? m_OutFd : m_ErrFd) = -1;
        }
    }
}

bool CliProcess::WaitForErr(const std::string& text, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Searches all of stderr so far, so text that came earlier or was split over two reads is
    // found. Standard output is drained too, which keeps the child from blocking on a full pipe.
    while (m_Run.m_Err.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || (m_OutFd < 0 && m_ErrFd < 0))
            return false;
        Pump(20);
    }
    return true;
}

CliRun CliProcess::Wait(double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool killed = false;
    // Reads before reaping: a child blocked on a full pipe would never exit. At the deadline the
    // kill is sent once, and the loop goes on to collect the remaining output.
    while (m_OutFd >= 0 || m_ErrFd >= 0) {
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            ::kill(m_Pid, SIGKILL);
            killed = true;
        }
        Pump(50);
    }
    int status = 0;
    while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_Reaped = true;
    // A tool that catches SIGINT and exits with 130 gives m_Status 130 and m_Signal 0; one ended
    // by the signal itself gives -1 and 2.
    if (WIFEXITED(status)) {
        m_Run.m_Status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        m_Run.m_Status = -1;
        m_Run.m_Signal = WTERMSIG(status);
    }
    return m_Run;
}

CliProgramFolder::CliProgramFolder()
{
    const fs::path exe = fs::path(KANTRIX_BINARY_DIR) / "kantrix-cli";
    fs::copy_file(exe, Dir() / "kantrix-cli", fs::copy_options::overwrite_existing);
    CopyTree(fs::path(KANTRIX_FIXTURES) / "cli" / "scripts", Scripts());
    CopyTree(fs::path(KANTRIX_SOURCE_DIR) / "help", Dir() / "help");
}

CliRun CliProgramFolder::RunOnTerminal(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv{(Dir() / "kantrix-cli").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Only stderr is a terminal; standard output remains a pipe. If the start fails, the result is
    // a default CliRun: status -1 with signal 0.
    auto process = Spawn(argv, Dir(), {}, true);
    if (!process)
        return {};
    return process->Wait();
}

CliRun CliProgramFolder::Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) const
{
    auto process = Start(args, env);
    if (!process)
        return {};
    return process->Wait();
}

std::unique_ptr<CliProcess> CliProgramFolder::Start(const std::vector<std::string>& args,
                                                    const std::map<std::string, std::string>& env) const
{
    std::vector<std::string> argv{(Dir() / "kantrix-cli").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, Dir(), env);
}

std::string CliProgramFolder::LogText() const { return testing_support::ReadFile(Dir() / "log.txt"); }

std::vector<std::string> CliProgramFolder::Files(const fs::path& sub) const
{
    std::vector<std::string> files;
    const fs::path root = sub.empty() ? Dir() : Dir() / sub;
    // An error ends the walk without throwing, so a folder that doesn't exist gives an empty list.
    // Sorting makes the result independent of directory order.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

CliRun RunProgram(const std::vector<std::string>& argv, const fs::path& workingDir)
{
    std::vector<std::string> full = argv;
    // posix_spawn wants a path: look the program up like a shell would.
    if (full[0].find('/') == std::string::npos) {
        const std::vector<fs::path> found = ExecutablesOnPath(full[0], "/usr/bin:/bin");
        if (!found.empty())
            full[0] = found.front().string();
    }
    auto process = Spawn(full, workingDir, {});
    if (!process)
        return {};
    return process->Wait();
}

std::string MidoPython()
{
    // Found once per test process, since each candidate has to be started to learn whether it can
    // import mido.
    static const std::string found = [] {
        for (const fs::path& candidate : ExecutablesOnPath("python3", ""))
            if (RunProgram({candidate.string(), "-c", "import mido"}).m_Status == 0)
                return candidate.string();
        return std::string();
    }();
    return found;
}

std::string PythonValue(const fs::path& file, const std::string& read, const std::string& expression)
{
    // JSON and CSV need only the standard library, so any python3 will do when none has mido. The
    // file and expression travel as arguments and need no quoting inside the script.
    const std::string python = MidoPython().empty() ? "python3" : MidoPython();
    const CliRun run = RunProgram(
        {python, "-c", "import csv, json, sys\n" + read + "\nprint(eval(sys.argv[2]))", file.string(), expression});
    if (run.m_Status != 0)
        return "<error: " + run.m_Err + ">";
    std::string out = run.m_Out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string JsonValue(const fs::path& file, const std::string& expression)
{
    return PythonValue(file, "d = json.load(open(sys.argv[1], encoding='utf-8'))", expression);
}

bool CliProgramFolder::RenderingAudio(const std::string& name) const
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Dir(), ec)) {
        const std::string log = entry.path().filename().string();
        if (!log.starts_with("log") || !log.ends_with(".txt"))
            continue;
        std::ifstream in(entry.path());
        // Counts begun renders minus finished ones, for each log separately. Begin a.wav, begin
        // b.wav, then a.wav "... DONE" leaves 1 for an empty name, but 0 for "a.wav".
        int open = 0;
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("Rendering audio to ") || line.find(name) == std::string::npos)
                continue;
            open += line.ends_with("... DONE") || line.ends_with("... cancelled") ? -1 : 1;
        }
        if (open > 0)
            return true;
    }
    return false;
}
