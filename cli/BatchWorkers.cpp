#include "cli/BatchWorkers.h"

#include "catalogue/ScriptEntry.h"
#include "cli/BatchChannel.h"
#include "cli/CliOptions.h"
#include "cli/ExitStatus.h"
#include "cli/InterruptHandler.h"
#include "cli/ProgressLine.h"
#include "cli/Reporter.h"
#include "cli/SongTable.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

extern char** environ;

namespace {

constexpr int kMaxWorkers = 1024;

// The workers' process ids, where the signal handler finds them (0: none).
std::atomic<pid_t> g_Pids[kMaxWorkers];
static_assert(std::atomic<pid_t>::is_always_lock_free, "read from a signal handler");
struct sigaction g_Previous[2];  // SIGINT, SIGTERM as they were handled before the workers

// A stop signal reaches the workers exactly once (their own process group keeps
// the terminal's away from them), then goes on to the tool's own handler: the
// first raises the flag, the second ends this process at once.
extern "C" void PassOn(int signal)
{
    for (std::atomic<pid_t>& slot : g_Pids)
        if (const pid_t pid = slot.load(); pid > 0)
            ::kill(pid, signal);
    const struct sigaction& previous = g_Previous[signal == SIGINT ? 0 : 1];
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
        previous.sa_handler(signal);
}

class PassingOn {
public:
    PassingOn()
    {
        for (int i : {0, 1}) {
            const int signal = i == 0 ? SIGINT : SIGTERM;
            sigaction(signal, nullptr, &g_Previous[i]);
            if (g_Previous[i].sa_handler == SIG_IGN || (g_Previous[i].sa_flags & SA_SIGINFO))
                continue;  // ignored (or not the tool's handler): left alone
            struct sigaction action = g_Previous[i];
            action.sa_handler = PassOn;
            sigaction(signal, &action, nullptr);
            m_Installed[i] = true;
        }
    }
    ~PassingOn()
    {
        for (int i : {0, 1})
            if (m_Installed[i])
                sigaction(i == 0 ? SIGINT : SIGTERM, &g_Previous[i], nullptr);
    }

private:
    bool m_Installed[2] = {false, false};
};

// One worker process of the batch, as the batch sees it.
struct WorkerProcess {
    int m_Slot = 0;
    pid_t m_Pid = -1;
    int m_Requests = -1;  // its standard input
    int m_Answers = -1;   // its standard output
    int m_Capture = -1;   // its standard error, a memory file
    std::unique_ptr<BatchChannel::Reader> m_Reader;
    int m_Song = -1;           // the song it is making
    bool m_Dropped = false;    // its song was told to stop
    bool m_Replacing = false;  // its song was told to replace its files
    bool m_Reaped = false;
    int m_Status = 0;
};

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::string ReadCapture(int fd)
{
    std::string text;
    char bytes[16384];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, bytes, sizeof bytes, at);
        if (got <= 0)
            break;
        text.append(bytes, size_t(got));
        at += got;
    }
    return text;
}

void Reap(WorkerProcess& worker)
{
    if (worker.m_Reaped || worker.m_Pid <= 0)
        return;
    // Out of the handler's list before the id can be given to another process.
    g_Pids[worker.m_Slot].store(0);
    while (::waitpid(worker.m_Pid, &worker.m_Status, 0) < 0 && errno == EINTR) {
    }
    worker.m_Reaped = true;
}

std::string HowItEnded(int status)
{
    if (WIFSIGNALED(status))
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "stopped with status " + std::to_string(WEXITSTATUS(status));
}

// The tool started again as worker `number` of this batch.
std::vector<std::string> WorkerArguments(const CliOptions& options, const BatchPlan& plan, int number)
{
    std::vector<std::string> args{"kantrix-cli"};
    if (options.m_Verbose)
        args.push_back("--verbose");
    args.insert(args.end(),
                {"batch", "--count=" + std::to_string(plan.m_Count), "--out=" + options.m_OutDir,
                 "--first-seed=" + std::to_string(plan.m_FirstSeed),
                 // The names the scripts were resolved to: the worker takes the same ones.
                 "--structure=" + plan.m_Scripts.m_Structure->m_Name,
                 "--arrangement=" + plan.m_Scripts.m_Arrangement->m_Name, "--batch-worker=" + std::to_string(number)});
    if (plan.m_Wav)
        args.push_back("--wav");
    if (plan.m_MusicXml)
        args.push_back("--musicxml");
    if (plan.m_NoNormalize)
        args.push_back("--no-normalize");
    else
        args.push_back("--loudness=" + std::to_string(plan.m_Loudness));
    if (!options.m_SoundFont.empty())
        args.push_back("--soundfont=" + options.m_SoundFont);
    return args;
}

bool Start(WorkerProcess& worker, const std::vector<std::string>& args, std::string& error)
{
    int requests[2] = {-1, -1};
    int answers[2] = {-1, -1};
    if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
        error = std::string("can not make a pipe: ") + std::strerror(errno);
        for (int fd : {requests[0], requests[1], answers[0], answers[1]})
            if (fd >= 0)
                ::close(fd);
        return false;
    }
    worker.m_Capture = ::memfd_create("kantrix-batch-worker", MFD_CLOEXEC);
    if (worker.m_Capture < 0)
        worker.m_Capture = ::open("/dev/null", O_RDWR | O_CLOEXEC);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, requests[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, answers[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, worker.m_Capture, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // This very executable, even when its file was replaced since it started.
    const int failed = ::posix_spawn(&worker.m_Pid, "/proc/self/exe", &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(requests[0]);
    ::close(answers[1]);
    if (failed != 0) {
        error = std::string("can not start a worker process: ") + std::strerror(failed);
        ::close(requests[1]);
        ::close(answers[0]);
        worker.m_Pid = -1;
        return false;
    }
    g_Pids[worker.m_Slot].store(worker.m_Pid);
    worker.m_Requests = requests[1];
    worker.m_Answers = answers[0];
    worker.m_Reader = std::make_unique<BatchChannel::Reader>(worker.m_Answers);
    return true;
}

// The temporary files a worker that was killed outright left of its song: the safe
// writer names them ".<name>.tmp-<its pid>-<n><extension>" beside their target (and
// a writer that writes into such a file adds its own dot and suffix to that name).
void RemoveLeftovers(const std::filesystem::path& folder, const std::string& song, pid_t pid)
{
    const std::string prefix = song + ".tmp-" + std::to_string(pid) + "-";
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const size_t dots = name.find_first_not_of('.');
        if (dots > 0 && dots != std::string::npos && name.compare(dots, prefix.size(), prefix) == 0)
            found.push_back(entry.path());
    }
    for (const auto& path : found)
        std::filesystem::remove(path, ec);
}

struct Said {
    std::string m_Text;  // what the worker said while making the song
    std::string m_Line;  // the song's line; empty when it was not finished
};

}  // namespace

int BatchWorkers::Cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1u, std::thread::hardware_concurrency());
}

int BatchWorkers::Run(const CliOptions& options, const BatchPlan& plan, int jobs, SongTable& table,
                      const std::function<bool()>& tableBeforeCommit, ProgressLine& progress, Reporter& reporter)
{
    jobs = std::clamp(jobs, 1, std::min(kMaxWorkers, plan.m_Count));
    PassingOn passingOn;
    std::vector<WorkerProcess> workers(static_cast<size_t>(jobs));
    int status = kExitOk;
    bool stopping = false;
    auto fail = [&](const std::string& message) {
        if (!message.empty())
            reporter.Error(message);
        status = kExitFailure;
        stopping = true;
    };

    for (int i = 0; i < jobs && !InterruptHandler::Requested(); ++i) {
        workers[size_t(i)].m_Slot = i;
        std::string error;
        if (!Start(workers[size_t(i)], WorkerArguments(options, plan, i + 1), error)) {
            fail(error);
            break;
        }
    }

    int next = 0;  // the next song to hand out
    int done = 0;
    int shown = 0;  // songs whose lines are said
    std::map<int, Said> said;
    auto show = [&](bool all) {
        for (auto it = said.begin(); it != said.end() && (all || it->first == shown); it = said.erase(it)) {
            if (!it->second.m_Text.empty()) {
                reporter.BeforePrint();
                std::fputs(it->second.m_Text.c_str(), stderr);
                std::fflush(stderr);
            }
            if (!it->second.m_Line.empty())
                reporter.Info(it->second.m_Line);
            shown = it->first + 1;
        }
    };
    auto give = [&](WorkerProcess& worker) {
        worker.m_Song = -1;
        worker.m_Dropped = false;
        worker.m_Replacing = false;
        if (!stopping && next < plan.m_Count && worker.m_Requests >= 0 &&
            BatchChannel::Send(worker.m_Requests, {'M', next, {}})) {
            worker.m_Song = next++;
            return;
        }
        // No more songs: the worker ends when it reads the end of its input.
        CloseFd(worker.m_Requests);
    };
    for (WorkerProcess& worker : workers)
        if (worker.m_Pid > 0)
            give(worker);

    auto handle = [&](WorkerProcess& worker, BatchMessage& message) {
        if (message.m_Index != worker.m_Song) {
            fail("a worker process answered for a song it was not making");
            return;
        }
        std::string_view payload(message.m_Payload);
        Said song;
        SongRow row;
        switch (message.m_Kind) {
        case 'R': {
            const bool go = !stopping && tableBeforeCommit();
            if (!go && !stopping)
                fail("");  // the table said why
            worker.m_Dropped = !go;
            worker.m_Replacing = go;
            if (!BatchChannel::Send(worker.m_Requests, {go ? 'G' : 'S', message.m_Index, {}}))
                CloseFd(worker.m_Requests);
            return;
        }
        case 'D':
            if (!BatchChannel::DecodeRow(payload, row) || !BatchChannel::TakeField(payload, song.m_Text)) {
                fail("a worker process sent a song that can not be read");
                return;
            }
            song.m_Line = BatchSong::Line(row);
            ++done;
            if (!table.Add(std::move(row)))
                fail("");
            break;
        case 'F':
        case 'I':
            BatchChannel::TakeField(payload, song.m_Text);
            if (message.m_Kind == 'I') {
                if (status == kExitOk)
                    status = kExitInterrupted;
                stopping = true;
            } else if (!worker.m_Dropped) {
                fail("");  // the worker's own message says why
            }
            break;
        default: fail("a worker process sent an unknown answer"); return;
        }
        said[message.m_Index] = std::move(song);
        give(worker);
        show(false);
    };

    std::vector<pollfd> polled;
    std::vector<WorkerProcess*> owners;
    for (;;) {
        if (InterruptHandler::Requested() && !stopping) {
            stopping = true;
            if (status == kExitOk)
                status = kExitInterrupted;
        }
        if (stopping)
            for (WorkerProcess& worker : workers)
                if (worker.m_Song < 0)
                    CloseFd(worker.m_Requests);
        polled.clear();
        owners.clear();
        int busy = 0;
        for (WorkerProcess& worker : workers) {
            if (worker.m_Answers < 0)
                continue;
            polled.push_back({worker.m_Answers, POLLIN, 0});
            owners.push_back(&worker);
            busy += worker.m_Song >= 0;
        }
        if (polled.empty())
            break;
        // As with one process, the last song begun; and how many are finished.
        if (next > 0)
            progress.Draw("Song " + std::to_string(next) + " / " + std::to_string(plan.m_Count) + " (seed " +
                          std::to_string(int32_t(plan.m_FirstSeed + next - 1)) + "), " + std::to_string(done) +
                          " done, " + std::to_string(busy) + " being made");
        if (::poll(polled.data(), polled.size(), 100) < 0 && errno != EINTR) {
            fail(std::string("can not wait for the worker processes: ") + std::strerror(errno));
            break;
        }
        for (size_t k = 0; k < polled.size(); ++k) {
            if (!(polled[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            WorkerProcess& worker = *owners[k];
            const bool open = worker.m_Reader->Fill();
            BatchMessage message;
            while (worker.m_Answers >= 0 && worker.m_Reader->Next(message))
                handle(worker, message);
            if (worker.m_Reader->Broken()) {
                fail("a worker process sent something that is no answer");
                ::kill(worker.m_Pid, SIGTERM);
            }
            if (open && !worker.m_Reader->Broken())
                continue;
            // The worker has ended (or is ending).
            CloseFd(worker.m_Answers);
            CloseFd(worker.m_Requests);
            Reap(worker);
            if (worker.m_Song >= 0 && WIFSIGNALED(worker.m_Status))
                RemoveLeftovers(plan.m_Out, BatchSong::Name(worker.m_Song + 1, plan.m_Width), worker.m_Pid);
            if (worker.m_Song >= 0 && !stopping) {
                std::string words = ReadCapture(worker.m_Capture);
                while (!words.empty() && words.back() == '\n')
                    words.pop_back();
                // Killed while it replaced the song's files, it may have replaced some of
                // them: the song has no row then, as when the tool itself is killed there.
                const std::string name = BatchSong::Name(worker.m_Song + 1, plan.m_Width);
                fail(
                    "the worker process making song " + std::to_string(worker.m_Song + 1) + " " +
                    HowItEnded(worker.m_Status) + (words.empty() ? "" : ": " + words) +
                    (worker.m_Replacing ? " (while replacing the files of " + name + ", which may now be a mix)" : ""));
            }
            worker.m_Song = -1;
        }
    }
    for (WorkerProcess& worker : workers) {
        CloseFd(worker.m_Requests);
        CloseFd(worker.m_Answers);
        Reap(worker);
        CloseFd(worker.m_Capture);
    }
    show(true);
    return status;
}
