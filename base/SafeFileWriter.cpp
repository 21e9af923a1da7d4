#include "base/SafeFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::atomic<SafeFileWriter::TempFileAdded> g_Added{nullptr};
std::atomic<SafeFileWriter::TempFileRemoved> g_Removed{nullptr};
std::atomic<unsigned> g_Counter{0};

std::string Reason(int error) { return std::strerror(error); }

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

// No write permission for us. The superuser may write anything, so for it a file
// counts as read-only when nobody may write it (chmod a-w), as the file's owner meant.
bool IsReadOnly(const fs::path& path, const struct stat& info)
{
    if (::geteuid() == 0)
        return (info.st_mode & 0222) == 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool WriteAll(int fd, const char* data, size_t size, int& error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Flushes a file (or folder) named by its path to the disk; false with errno.
bool SyncPath(const fs::path& path, int flags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// When a process started: field 22 of /proc/PID/stat (clock ticks after boot), read
// after the command name, which may itself hold spaces and brackets. 0 when unknown.
unsigned long long StartTimeOf(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line))
        return 0;
    const size_t end = line.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(end + 1));
    std::string field;
    // After the name: state is field 3, start time field 22.
    for (int i = 3; i < 22 && (fields >> field); ++i) {
    }
    unsigned long long start = 0;
    fields >> start;
    return start;
}

// This process, as temporary file names carry it: "PID-START". A later run tells a
// dead writer's leftovers from a live writer's file by both, so a process id used
// again by another program does not keep a leftover alive.
const std::string& OwnerTag()
{
    static const std::string tag = [] {
        const long pid = static_cast<long>(::getpid());
        return std::to_string(pid) + "-" + std::to_string(StartTimeOf(pid));
    }();
    return tag;
}

// Whether the process that named a temporary file "PID-START-N" (or, as older
// versions did, "PID-N") may still be writing it.
bool OwnerMayLive(const std::string& owner)
{
    char* end = nullptr;
    const long pid = std::strtol(owner.c_str(), &end, 10);
    if (end == owner.c_str() || pid <= 0)
        return false;
    const bool exists = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    if (!exists)
        return false;
    // "PID-START-N": the start time tells the process from a later one of the same id.
    const char* rest = *end == '-' ? end + 1 : end;
    char* afterStart = nullptr;
    const unsigned long long start = std::strtoull(rest, &afterStart, 10);
    if (afterStart != rest && *afterStart == '-')
        return start == StartTimeOf(pid);
    return true;  // an older name: the id alone, and a process has it
}

fs::path TempFolder()
{
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    return ec || folder.empty() ? fs::path("/tmp") : folder;
}

}  // namespace

SafeFileWriter::SafeFileWriter(fs::path target, Mode mode) : m_Target(std::move(target)), m_Mode(mode) {}

SafeFileWriter::SafeFileWriter(int descriptor, std::string name, Mode mode)
    : m_Name(std::move(name)), m_Mode(mode), m_Descriptor(descriptor)
{
}

SafeFileWriter::~SafeFileWriter() { Discard(); }

void SafeFileWriter::ReportFileSizeLimitAsError() { std::signal(SIGXFSZ, SIG_IGN); }

void SafeFileWriter::ObserveTempFiles(TempFileAdded added, TempFileRemoved removed)
{
    g_Added.store(added);
    g_Removed.store(removed);
}

bool SafeFileWriter::Open(std::string& error)
{
    Discard();
    m_Failure.clear();
    m_Existed = false;
    if (m_Descriptor >= 0) {
        if (m_Mode == Mode::Stream) {
            m_Kind = Kind::Descriptor;
            m_Fd = m_Descriptor;
            return true;
        }
        m_Kind = Kind::CopyDescriptor;
        return m_Mode == Mode::ByName ? PickTemp(TempFolder(), "kantrix-out", error)
                                      : CreateTemp(TempFolder(), "kantrix-out", 0600, error);
    }
    if (!OpenTarget(error, true)) {
        Discard();
        return false;
    }
    return true;
}

bool SafeFileWriter::Check(std::string& error)
{
    Discard();
    m_Existed = false;
    const bool ok = m_Descriptor >= 0 || OpenTarget(error, false);
    Discard();
    return ok;
}

bool SafeFileWriter::OpenTarget(std::string& error, bool create)
{
    if (m_Target.empty() || !m_Target.has_filename()) {
        error = "no file name";
        return false;
    }
    struct stat info {};
    if (::stat(m_Target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = "it is a folder";
            return false;
        }
        m_Existed = true;
        if (!S_ISREG(info.st_mode)) {
            // A device or pipe: a rename would put a plain file in its place.
            std::error_code ec;
            m_Final = fs::absolute(m_Target, ec);
            if (ec)
                m_Final = m_Target;
            if (::faccessat(AT_FDCWD, m_Target.c_str(), W_OK, AT_EACCESS) != 0) {
                error = "can not open it (" + Reason(errno) + ")";
                return false;
            }
            if (!create)
                return true;
            if (m_Mode == Mode::Staged) {
                m_Kind = Kind::CopyDevice;
                return CreateTemp(TempFolder(), m_Target.filename().string(), 0600, error);
            }
            if (m_Mode == Mode::ByName) {
                m_Kind = Kind::CopyDevice;
                return PickTemp(TempFolder(), m_Target.filename().string(), error);
            }
            m_Fd = ::open(m_Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (m_Fd < 0) {
                error = "can not open it (" + Reason(errno) + ")";
                return false;
            }
            m_Kind = Kind::Device;
            return true;
        }
    } else if (errno != ENOENT) {
        error = "can not open it (" + Reason(errno) + ")";
        return false;
    }

    // Through a link to the file it names, so that the link survives the rename.
    m_Final = FollowLinks(m_Target);
    fs::path folder = m_Final.parent_path();
    if (folder.empty())
        folder = ".";
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0) {
        error = errno == ENOENT ? "folder " + folder.string() + " does not exist"
                                : "can not reach folder " + folder.string() + " (" + Reason(errno) + ")";
        return false;
    }
    if (!S_ISDIR(folderInfo.st_mode)) {
        error = folder.string() + " is not a folder";
        return false;
    }
    if (m_Existed && IsReadOnly(m_Final, info)) {
        error = "the file is read-only";
        return false;
    }
    // Absolute from here on, so that a change of the current folder before Commit
    // (the program moves into its program folder) can not send the rename elsewhere.
    std::error_code ec;
    if (fs::path absolute = fs::absolute(m_Final, ec); !ec)
        m_Final = absolute;
    if (fs::path absolute = fs::absolute(folder, ec); !ec)
        folder = absolute;
    if (!create) {
        // What creating the temporary file would find, without making it.
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            error = "can not create a file in its folder (" + Reason(errno) + ")";
            return false;
        }
        return true;
    }
    m_Kind = Kind::Replace;
    m_OldMode = info.st_mode & 07777;
    m_OldOwner = info.st_uid;
    m_OldGroup = info.st_gid;
    if (m_Mode == Mode::ByName)
        return PickTemp(folder, m_Final.filename().string(), error);
    // A new file: what any new file gets (0666 less the umask, applied by the system).
    // A replaced one: private until it has the old file's permissions.
    if (!CreateTemp(folder, m_Final.filename().string(), m_Existed ? 0600 : 0666, error))
        return false;
    if (m_Existed) {
        // The owner and group can only be kept where the system allows it (the
        // superuser, or a group the user is in); the permission bits always are.
        if (::geteuid() == 0 ? (info.st_uid != 0 || info.st_gid != ::getegid()) : info.st_gid != ::getegid()) {
            const uid_t owner = ::geteuid() == 0 ? info.st_uid : uid_t(-1);
            if (::fchown(m_Fd, owner, info.st_gid) != 0) {
                // Then the new file is the user's own, as any file they create.
            }
        }
        if (::fchmod(m_Fd, info.st_mode & 07777) != 0) {
            error = "can not give the new file the old one's permissions (" + Reason(errno) + ")";
            return false;
        }
    }
    return true;
}

namespace {

// The leftovers of earlier writers of the target `name` in `folder`: hidden files
// ".STEM.tmp-OWNER.EXT" (also a temporary file's own, "..STEM.tmp-OWNER.tmp-OWNER.EXT")
// whose last owner is no longer alive and that nobody holds locked. Removed; a live
// writer's file stays.
void RemoveLeftovers(const fs::path& folder, const std::string& stem, const std::string& extension)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = stem + ".tmp-";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        size_t dots = 0;
        while (dots < name.size() && name[dots] == '.')
            ++dots;
        if (dots == 0 || name.compare(dots, prefix.size(), prefix) != 0)
            continue;
        if (name.size() < extension.size() ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        const size_t tag = name.rfind(".tmp-");
        const std::string owner = name.substr(tag + 5, name.size() - extension.size() - tag - 5);
        if (owner.empty() || !std::isdigit(static_cast<unsigned char>(owner[0])) || OwnerMayLive(owner))
            continue;
        const fs::path path = folder / name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat info {};
        const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        if (plain && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

namespace {

// The parts of a temporary file's name beside a target of `name`: hidden, and with the
// target's extension, for writers that go by the extension; within the file system's
// limit for a long name.
void TempNameParts(const std::string& name, std::string& stem, std::string& extension)
{
    const fs::path namePath(name);
    stem = namePath.stem().string();
    extension = namePath.extension().string();
    if (stem.size() > 120)
        stem.resize(120);
    if (extension.size() > 40)
        extension.clear();
}

fs::path TempName(const fs::path& folder, const std::string& stem, const std::string& extension)
{
    return folder / ("." + stem + ".tmp-" + OwnerTag() + "-" + std::to_string(g_Counter++) + extension);
}

}  // namespace

bool SafeFileWriter::PickTemp(const fs::path& folder, const std::string& name, std::string& error)
{
    std::string stem, extension;
    TempNameParts(name, stem, extension);
    if (m_Kind == Kind::Replace)
        RemoveLeftovers(folder, stem, extension);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        const bool beside = m_Kind == Kind::Replace;
        error = std::string("can not create a file in ") + (beside ? "its folder" : folder.string()) + " (" +
                Reason(errno) + ")";
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = TempName(folder, stem, extension);
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) == 0)
            continue;  // names are this process's own: only a stray file could stand there
        m_Temp = candidate;
        // Told now: should it be made and the process end at once, it goes too.
        if (const TempFileAdded added = g_Added.load())
            m_Token = added(m_Temp);
        return true;
    }
    error = "no temporary file name left in its folder";
    return false;
}

bool SafeFileWriter::CreateTemp(const fs::path& folder, const std::string& name, unsigned mode, std::string& error)
{
    std::string stem, extension;
    TempNameParts(name, stem, extension);
    // What killed writers of this target left beside it goes now.
    if (m_Kind == Kind::Replace)
        RemoveLeftovers(folder, stem, extension);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = TempName(folder, stem, extension);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Held while the file lives: a later run that sees it locked leaves it alone,
            // whatever the name says (a writer in another process namespace).
            ::flock(fd, LOCK_EX | LOCK_NB);
            m_Fd = fd;
            m_Temp = candidate;
            if (const TempFileAdded added = g_Added.load())
                m_Token = added(m_Temp);
            return true;
        }
        if (errno != EEXIST) {
            const bool beside = m_Kind == Kind::Replace;
            error = std::string("can not create a file in ") + (beside ? "its folder" : folder.string()) + " (" +
                    Reason(errno) + ")";
            return false;
        }
    }
    error = "no temporary file name left in its folder";
    return false;
}

bool SafeFileWriter::Write(std::string_view bytes, std::string& error)
{
    if (m_Kind == Kind::None || m_Fd < 0) {
        error = "it is not open";
        return false;
    }
    int problem = 0;
    if (!WriteAll(m_Fd, bytes.data(), bytes.size(), problem)) {
        m_Failure = "writing failed (" + Reason(problem) + ")";
        error = m_Failure;
        return false;
    }
    return true;
}

bool SafeFileWriter::Commit(std::string& error)
{
    if (m_Kind == Kind::None) {
        error = m_Failure.empty() ? "it is not open" : m_Failure;
        return false;
    }
    if (!m_Failure.empty()) {
        Discard();
        error = m_Failure;
        return false;
    }
    bool ok = true;
    switch (m_Kind) {
    case Kind::Replace: {
        if (m_Mode == Mode::ByName && !AdoptNamedTemp(error)) {
            ok = false;
            break;
        }
        // A writer that filled the file by its name wrote through a descriptor of its
        // own; flushing by the name reaches those bytes too.
        const bool synced = m_Mode != Mode::Stream ? SyncPath(m_Temp, 0) : ::fsync(m_Fd) == 0;
        int problem = synced ? 0 : errno;
        if (m_Fd >= 0 && ::close(m_Fd) != 0 && synced)
            problem = errno;
        m_Fd = -1;
        if (problem != 0) {
            error = "writing failed (" + Reason(problem) + ")";
            ok = false;
            break;
        }
        if (::rename(m_Temp.c_str(), m_Final.c_str()) != 0) {
            error = "can not replace it (" + Reason(errno) + ")";
            ok = false;
            break;
        }
        // The name is the target's now: nothing left to remove.
        if (const TempFileRemoved removed = g_Removed.load(); removed && m_Token >= 0)
            removed(m_Token);
        m_Token = -1;
        m_Temp.clear();
        // The rename itself reaches the disk with the folder. The file is in place
        // already; a file system that can not flush folders is no failure of the save.
        fs::path folder = m_Final.parent_path();
        SyncPath(folder.empty() ? fs::path(".") : folder, O_DIRECTORY);
        break;
    }
    case Kind::Device: {
        const int result = ::close(m_Fd);
        m_Fd = -1;
        if (result != 0) {
            error = "writing failed (" + Reason(errno) + ")";
            ok = false;
        }
        break;
    }
    case Kind::CopyDevice: {
        const int out = ::open(m_Final.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (out < 0) {
            error = "can not open it (" + Reason(errno) + ")";
            ok = false;
            break;
        }
        ok = CopyTempInto(out, error);
        if (::close(out) != 0 && ok) {
            error = "writing failed (" + Reason(errno) + ")";
            ok = false;
        }
        break;
    }
    case Kind::Descriptor: m_Fd = -1; break;
    case Kind::CopyDescriptor: ok = CopyTempInto(m_Descriptor, error); break;
    case Kind::None: break;
    }
    Discard();
    return ok;
}

bool SafeFileWriter::AdoptNamedTemp(std::string& error)
{
    struct stat info {};
    if (::lstat(m_Temp.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "nothing was written";
        return false;
    }
    if (!m_Existed)
        return true;  // made as any new file is: 0666 less the umask
    // The owner and group where the system allows it, the permission bits always.
    if (::geteuid() == 0 ? (m_OldOwner != 0 || m_OldGroup != ::getegid()) : m_OldGroup != ::getegid()) {
        const uid_t owner = ::geteuid() == 0 ? m_OldOwner : uid_t(-1);
        if (::lchown(m_Temp.c_str(), owner, m_OldGroup) != 0) {
            // Then the new file is the user's own, as any file they create.
        }
    }
    if (::chmod(m_Temp.c_str(), m_OldMode) != 0) {
        error = "can not give the new file the old one's permissions (" + Reason(errno) + ")";
        return false;
    }
    return true;
}

bool SafeFileWriter::CopyTempInto(int out, std::string& error)
{
    const int in = ::open(m_Temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = "reading its temporary copy failed (" + Reason(errno) + ")";
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = "reading its temporary copy failed (" + Reason(errno) + ")";
            ok = false;
            break;
        }
        int problem = 0;
        if (!WriteAll(out, buffer, static_cast<size_t>(n), problem)) {
            error = "writing failed (" + Reason(problem) + ")";
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

void SafeFileWriter::Discard()
{
    CloseFile();
    RemoveTemp();
    m_Kind = Kind::None;
}

void SafeFileWriter::CloseFile()
{
    // The caller's descriptor stays open.
    if (m_Fd >= 0 && m_Fd != m_Descriptor)
        ::close(m_Fd);
    m_Fd = -1;
}

void SafeFileWriter::RemoveTemp()
{
    if (m_Temp.empty())
        return;
    ::unlink(m_Temp.c_str());
    if (const TempFileRemoved removed = g_Removed.load(); removed && m_Token >= 0)
        removed(m_Token);
    m_Token = -1;
    m_Temp.clear();
}

bool SafeFileWriter::WriteFile(const fs::path& target, std::string_view bytes, std::string& error)
{
    SafeFileWriter file(target);
    return file.Open(error) && file.Write(bytes, error) && file.Commit(error);
}

bool SafeFileWriter::Append(const fs::path& target, std::string_view bytes, std::string& error)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "can not open it (" + Reason(errno) + ")";
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "it is not a regular file";
        ::close(fd);
        return false;
    }
    int problem = 0;
    bool ok = WriteAll(fd, bytes.data(), bytes.size(), problem);
    if (ok && ::fsync(fd) != 0) {
        problem = errno;
        ok = false;
    }
    if (!ok) {
        // Back to where it ended; a record cut in two would read as a wrong one.
        if (::ftruncate(fd, info.st_size) != 0) {
            // Then the system's reason below is all that can be said.
        }
        error = "writing failed (" + Reason(problem) + ")";
    }
    if (::close(fd) != 0 && ok) {
        error = "writing failed (" + Reason(errno) + ")";
        ok = false;
    }
    return ok;
}
