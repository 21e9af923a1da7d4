#include "script/ScriptFile.h"

#include "base/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

ScriptFileResult ReadScriptFile(const std::filesystem::path& path, std::string& text)
{
    // Without O_NONBLOCK a FIFO put in place of a script would block the open for ever;
    // anything but a plain file is then refused by its type.
    FileDescriptor file;
    file.m_Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file.m_Fd < 0)
        return ScriptFileResult::OpenFailed;
    struct stat info {};
    if (::fstat(file.m_Fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ScriptFileResult::OpenFailed;
    if (info.st_size < kMinScriptFileSize)
        return ScriptFileResult::TooShort;

    const size_t wanted =
        static_cast<size_t>(info.st_size < kMaxScriptFileSize ? info.st_size : kMaxScriptFileSize + 1);
    std::string content(wanted, '\0');
    size_t done = 0;
    while (done < wanted) {
        const ssize_t n = ::read(file.m_Fd, content.data() + done, wanted - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ScriptFileResult::ReadFailed;
        if (n == 0)
            break;  // the file shrank since fstat: what is there is the script
        done += static_cast<size_t>(n);
    }
    content.resize(done);
    if (done < static_cast<size_t>(kMinScriptFileSize))
        return ScriptFileResult::TooShort;
    text = std::move(content);
    return ScriptFileResult::Ok;
}

bool ScriptFileTime(const std::filesystem::path& path, int64_t& time)
{
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(path, error);
    if (error)
        return false;
    time = static_cast<int64_t>(stamp.time_since_epoch().count());
    return true;
}
