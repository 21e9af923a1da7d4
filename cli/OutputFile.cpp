#include "cli/OutputFile.h"

#include "cli/TempFileRegistry.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Problem(int error) { return std::strerror(error); }

// A fresh file at `path`; false (errno kept) when it cannot be created.
bool CreateExclusive(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Copies the file at `path` into `out`, which the caller opened and closes.
bool CopyInto(const fs::path& path, std::FILE* out, std::string& error)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = Problem(errno);
        return false;
    }
    char buffer[1 << 16];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (std::fwrite(buffer, 1, n, out) != n) {
            error = Problem(errno);
            ok = false;
            break;
        }
    }
    if (ok && std::ferror(in)) {
        error = "read error";
        ok = false;
    }
    std::fclose(in);
    if (ok && std::fflush(out) != 0) {
        error = Problem(errno);
        ok = false;
    }
    return ok;
}

// The path a chain of symbolic links ends at (the path itself when it is no
// link), also when that file does not exist yet, as a shell's '>' writes it.
fs::path FollowLinks(fs::path path)
{
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path next = fs::read_symlink(path, ec);
        if (ec)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

}  // namespace

OutputFile::OutputFile(std::string target) : m_Target(std::move(target)) {}

OutputFile::~OutputFile()
{
    if (!m_Committed)
        Discard();
}

bool OutputFile::IsStandardOutput(const std::string& target)
{
    if (target == "-")
        return true;
    struct stat out {};
    struct stat named {};
    return !target.empty() && ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(target.c_str(), &named) == 0 &&
           out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

std::string OutputFile::DisplayName() const { return ToStdout() ? "standard output" : m_Target; }

bool OutputFile::Prepare(std::string& error)
{
    static std::atomic<int> counter{0};
    std::error_code ec;
    fs::path folder;
    std::string stem = "kantrix-out";
    std::string extension;
    const fs::path target(m_Target);
    const fs::file_status status = ToStdout() ? fs::file_status() : fs::status(target, ec);
    if (ToStdout() || (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))) {
        m_Kind = ToStdout() ? Kind::Stdout : Kind::Stream;
        folder = fs::temp_directory_path(ec);
        if (ec)
            folder = "/tmp";
        extension = ToStdout() ? "" : target.extension().string();
    } else {
        if (fs::is_directory(status)) {
            error = "Can not write " + m_Target + ": it is a folder";
            return false;
        }
        if (target.filename().empty()) {
            error = "Can not write " + m_Target + ": no file name";
            return false;
        }
        // Through a link to the file it names, so the link survives the rename.
        m_Final = FollowLinks(target);
        folder = m_Final.parent_path();
        if (folder.empty())
            folder = ".";
        if (!fs::is_directory(folder, ec)) {
            error = "Can not write " + m_Target + ": folder " + folder.string() + " does not exist";
            return false;
        }
        stem = m_Final.stem().string();
        extension = m_Final.extension().string();
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + stem + ".tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + extension;
        const fs::path candidate = folder / name;
        if (CreateExclusive(candidate)) {
            m_Temp = candidate;
            m_Slots[0] = TempFileRegistry::Add(m_Temp);
            // The audio export renders into "<path>.partial<pid>" before it moves
            // that over the path it was given: the longest-lived file of all.
            fs::path partial = m_Temp;
            partial += ".partial" + std::to_string(::getpid());
            m_Slots[1] = TempFileRegistry::Add(partial);
            m_Prepared = true;
            return true;
        }
        if (errno != EEXIST) {
            error = "Can not write " + DisplayName() + ": " + Problem(errno);
            return false;
        }
    }
    error = "Can not write " + DisplayName() + ": no temporary file name left";
    return false;
}

bool OutputFile::Commit(std::string& error)
{
    if (!m_Prepared) {
        error = "Can not write " + DisplayName() + ": nothing was written";
        return false;
    }
    std::error_code ec;
    const auto size = fs::file_size(m_Temp, ec);
    if (ec || size == 0) {
        error = "Can not write " + DisplayName() + ": nothing was written";
        Discard();
        return false;
    }
    if (m_Kind != Kind::File) {
        std::string problem;
        bool ok = false;
        if (m_Kind == Kind::Stdout) {
            ok = CopyInto(m_Temp, stdout, problem);
        } else if (std::FILE* out = std::fopen(m_Target.c_str(), "wb")) {
            ok = CopyInto(m_Temp, out, problem);
            ok = std::fclose(out) == 0 && ok;
            if (!ok && problem.empty())
                problem = Problem(errno);
        } else {
            problem = Problem(errno);
        }
        Discard();
        if (!ok) {
            error = "Can not write " + DisplayName() + ": " + problem;
            return false;
        }
        m_Committed = true;
        return true;
    }
    if (::rename(m_Temp.c_str(), m_Final.c_str()) != 0) {
        error = "Can not write " + m_Target + ": " + Problem(errno);
        Discard();
        return false;
    }
    ForgetSlots();
    m_Committed = true;
    m_Prepared = false;
    return true;
}

void OutputFile::Discard()
{
    if (!m_Prepared)
        return;
    std::error_code ec;
    fs::remove(m_Temp, ec);
    ForgetSlots();
    m_Prepared = false;
}

void OutputFile::ForgetSlots()
{
    for (int& slot : m_Slots) {
        TempFileRegistry::Remove(slot);
        slot = -1;
    }
}
