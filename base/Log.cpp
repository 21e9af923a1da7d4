#include "base/Log.h"

#include "base/FrontEnd.h"
#include "base/ProgramFolder.h"
#include "base/UncountedMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>

namespace {
std::string& FileName()
{
    static std::string name = "log.txt";
    return name;
}
thread_local std::vector<std::string>* t_Held = nullptr;

// "log.txt" for the first, then "log.2.txt", "log.3.txt", ...
std::string SlotName(const std::string& name, int slot)
{
    if (slot == 1)
        return name;
    const size_t dot = name.rfind('.');
    const std::string number = "." + std::to_string(slot);
    return dot == std::string::npos || dot == 0 ? name + number : name.substr(0, dot) + number + name.substr(dot);
}
}  // namespace

Log::Hold::Hold(std::vector<std::string>& lines) : m_Previous(t_Held) { t_Held = &lines; }

Log::Hold::~Hold() { t_Held = m_Previous; }

void Log::SetFileName(const std::string& name) { FileName() = name; }

Log& Log::Instance()
{
    static Log log;
    return log;
}

Log::Log()
{
    std::lock_guard lock(m_Lock);
    OpenLocked();
}

Log::~Log()
{
    std::lock_guard lock(m_Lock);
    if (m_File)
        std::fclose(m_File);
    m_File = nullptr;
}

void Log::OpenLocked()
{
    if (m_File)
        std::fclose(m_File);
    m_File = nullptr;
    // A log that another running process writes (the window while the command-line
    // tool runs in the same folder) is never emptied under its feet: each process holds
    // a lock on its log for as long as it runs, and one that finds the file locked
    // takes the next free name ("log.2.txt", ...). Only a file no one holds is emptied,
    // and every line is appended at the file's end, so even a program that empties it
    // regardless leaves no hole in what follows.
    for (int slot = 1; slot <= kMaxLogFiles; ++slot) {
        m_Path = ProgramFolder() / SlotName(FileName(), slot);
        const int fd = ::open(m_Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            break;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        // Any other lock failure (a file system without locks) keeps the one log.
        if (::ftruncate(fd, 0) == 0)
            m_File = ::fdopen(fd, "a");
        if (!m_File)
            ::close(fd);
        break;
    }
    if (!m_File)
        ShowMessage(nullptr, MB_OK, "System Error", "Can not open file log.txt");
}

void Log::Reopen()
{
    std::lock_guard lock(m_Lock);
    OpenLocked();
}

bool Log::IsOpen() const
{
    std::lock_guard lock(m_Lock);
    return m_File != nullptr;
}

std::filesystem::path Log::Path() const
{
    std::lock_guard lock(m_Lock);
    return m_Path;
}

void Log::Write(const char* format, ...)
{
    char line[kMaxLineLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Instance().WriteLine(line);
}

void Log::AppendLocked(std::string_view text)
{
    text = text.substr(0, kMaxLineLength);
    std::fwrite(text.data(), 1, text.size(), m_File);
    std::fputc('\n', m_File);
}

void Log::WriteLine(std::string_view text)
{
    if (t_Held) {
        UncountedMemory uncounted;
        t_Held->emplace_back(text.substr(0, kMaxLineLength));
        return;
    }
    std::lock_guard lock(m_Lock);
    if (!m_File)
        return;
    AppendLocked(text);
    std::fflush(m_File);
}

void Log::WriteLines(const std::vector<std::string>& lines)
{
    if (t_Held) {
        for (const std::string& line : lines)
            WriteLine(line);
        return;
    }
    std::lock_guard lock(m_Lock);
    if (!m_File || lines.empty())
        return;
    for (const std::string& line : lines)
        AppendLocked(line);
    std::fflush(m_File);
}
