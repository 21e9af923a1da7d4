#include "cli/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

bool CopyToStdout(const fs::path& path, std::string& error)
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
        if (std::fwrite(buffer, 1, n, stdout) != n) {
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
    if (ok && std::fflush(stdout) != 0) {
        error = Problem(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

OutputFile::OutputFile(std::string target) : m_Target(std::move(target)) {}

OutputFile::~OutputFile()
{
    if (!m_Committed)
        Discard();
}

std::string OutputFile::DisplayName() const { return ToStdout() ? "standard output" : m_Target; }

bool OutputFile::Prepare(std::string& error)
{
    static std::atomic<int> counter{0};
    std::error_code ec;
    fs::path folder;
    std::string stem = "kantrix-out";
    std::string extension;
    if (ToStdout()) {
        folder = fs::temp_directory_path(ec);
        if (ec)
            folder = "/tmp";
    } else {
        const fs::path target(m_Target);
        if (fs::is_directory(target, ec)) {
            error = "Can not write " + m_Target + ": it is a folder";
            return false;
        }
        if (target.filename().empty()) {
            error = "Can not write " + m_Target + ": no file name";
            return false;
        }
        folder = target.parent_path();
        if (folder.empty())
            folder = ".";
        if (!fs::is_directory(folder, ec)) {
            error = "Can not write " + m_Target + ": folder " + folder.string() + " does not exist";
            return false;
        }
        stem = target.stem().string();
        extension = target.extension().string();
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + stem + ".tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + extension;
        const fs::path candidate = folder / name;
        if (CreateExclusive(candidate)) {
            m_Temp = candidate;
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
    if (ToStdout()) {
        std::string problem;
        const bool ok = CopyToStdout(m_Temp, problem);
        Discard();
        if (!ok) {
            error = "Can not write standard output: " + problem;
            return false;
        }
        m_Committed = true;
        return true;
    }
    if (::rename(m_Temp.c_str(), m_Target.c_str()) != 0) {
        error = "Can not write " + m_Target + ": " + Problem(errno);
        Discard();
        return false;
    }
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
    m_Prepared = false;
}
