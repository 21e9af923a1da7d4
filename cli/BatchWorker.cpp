#include "cli/BatchWorker.h"

#include "cli/BatchChannel.h"
#include "cli/ExitStatus.h"
#include "cli/InterruptHandler.h"
#include "cli/Reporter.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

namespace {

// Empties the memory file behind standard output and standard error.
void ResetCapture()
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (::ftruncate(STDERR_FILENO, 0) == 0)
        ::lseek(STDERR_FILENO, 0, SEEK_SET);
}

// What was said since ResetCapture.
std::string TakeCapture()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::string text;
    char bytes[16384];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(STDERR_FILENO, bytes, sizeof bytes, at);
        if (got <= 0)
            break;
        text.append(bytes, size_t(got));
        at += got;
    }
    ResetCapture();
    return text;
}

}  // namespace

int BatchWorker::Run(const BatchPlan& plan, CliSession& session, Reporter& reporter)
{
    struct stat in {};
    struct stat err {};
    if (::fstat(STDIN_FILENO, &in) != 0 || !S_ISFIFO(in.st_mode) || ::fstat(STDERR_FILENO, &err) != 0 ||
        !S_ISREG(err.st_mode)) {
        reporter.Error("option '--batch-worker' is for the worker processes the tool starts itself");
        return kExitUsage;
    }
    // A batch that is killed outright must not leave its workers making songs.
    const pid_t batch = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != batch)
        return kExitInterrupted;
    // The answers get a descriptor of their own; standard output joins standard error.
    const int answers = ::dup(STDOUT_FILENO);
    std::fflush(stdout);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return kExitFailure;
    // What was said while starting (scripts that failed to load) the batch has said itself.
    ResetCapture();

    BatchChannel::Reader requests(STDIN_FILENO);
    BatchMessage request;
    int status = kExitOk;
    while (!InterruptHandler::Requested() && requests.Wait(request)) {
        if (request.m_Kind != 'M' || request.m_Index < 0 || request.m_Index >= plan.m_Count) {
            status = kExitFailure;
            break;
        }
        const int index = request.m_Index;
        // Ready: the batch answers once this song may replace files in the folder.
        auto beforeCommit = [&] {
            BatchMessage answer;
            return BatchChannel::Send(answers, {'R', index, {}}) && requests.Wait(answer) && answer.m_Kind == 'G';
        };
        SongRow row;
        const BatchSong::Result result = BatchSong::Make(plan, index, session, reporter, beforeCommit, row);
        BatchMessage answer{'F', index, {}};
        if (result == BatchSong::Result::Written) {
            answer.m_Kind = 'D';
            answer.m_Payload = BatchChannel::EncodeRow(row);
        } else if (result == BatchSong::Result::Interrupted) {
            answer.m_Kind = 'I';
        }
        BatchChannel::PutField(answer.m_Payload, TakeCapture());
        if (!BatchChannel::Send(answers, answer) || answer.m_Kind != 'D') {
            status = answer.m_Kind == 'I' ? kExitInterrupted : kExitFailure;
            break;
        }
    }
    ::close(answers);
    return InterruptHandler::Requested() ? kExitInterrupted : status;
}
