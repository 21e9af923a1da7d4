/*
 * Stages one output through a SafeFileWriter: Prepare opens the writer, the caller fills the file
 * at TempPath, and Commit or Discard ends it. m_Prepared ties these together, so a Commit without
 * a successful Prepare before it is refused.
 */
#include "cli/OutputFile.h"

#include "cli/TempFileRegistry.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

namespace fs = std::filesystem;

OutputFile::OutputFile(std::string target) : m_Target(std::move(target))
{
    // Every temporary file of a writer, where the second Ctrl-C finds it.
    TempFileRegistry::WatchFileWriters();
    // Only "-" takes the descriptor; a path such as /dev/stdout goes to the writer as a path.
    if (ToStdout())
        m_Writer = std::make_unique<SafeFileWriter>(STDOUT_FILENO, "standard output", SafeFileWriter::Mode::ByName);
    else
        m_Writer = std::make_unique<SafeFileWriter>(fs::path(m_Target), SafeFileWriter::Mode::ByName);
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::IsStandardOutput(const std::string& target)
{
    if (target == "-")
        return true;
    struct stat out {};
    struct stat named {};
    // Device and inode are compared, so another path or a link to the same file matches; a target
    // that does not exist fails stat and gives false.
    return !target.empty() && ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(target.c_str(), &named) == 0 &&
           out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

std::string OutputFile::DisplayName() const { return ToStdout() ? "standard output" : m_Target; }

bool OutputFile::Prepare(std::string& error)
{
    std::string why;
    if (!m_Writer->Open(why)) {
        error = "Can not write " + DisplayName() + ": " + why;
        return false;
    }
    m_Prepared = true;
    return true;
}

bool OutputFile::Commit(std::string& error)
{
    if (!m_Prepared) {
        error = "Can not write " + DisplayName() + ": nothing was written";
        return false;
    }
    std::error_code ec;
    const auto size = fs::file_size(TempPath(), ec);
    // A missing file sets ec, an empty one has size 0; both count as nothing written.
    if (ec || size == 0) {
        error = "Can not write " + DisplayName() + ": nothing was written";
        Discard();
        return false;
    }
    // Lines the tool printed before stay before the data.
    if (ToStdout())
        std::fflush(stdout);
    std::string why;
    // Cleared before the attempt, so after a failure too, another Commit needs a new Prepare.
    m_Prepared = false;
    if (!m_Writer->Commit(why)) {
        error = "Can not write " + DisplayName() + ": " + why;
        return false;
    }
    return true;
}

void OutputFile::Discard()
{
    m_Writer->Discard();
    m_Prepared = false;
}
