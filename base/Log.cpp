#include "base/Log.h"

#include "base/FrontEnd.h"
#include "base/OutputBudget.h"
#include "base/ProgramFolder.h"
#include "base/UncountedMemory.h"

#include <algorithm>
#include <cstdarg>

namespace {
std::string& FileName()
{
    static std::string name = "log.txt";
    return name;
}
thread_local std::vector<std::string>* t_Held = nullptr;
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
    m_Path = ProgramFolder() / FileName();
    m_File = std::fopen(m_Path.c_str(), "w");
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
    // A line said while a script runs counts against what the run may say.
    if (OutputBudget* budget = OutputBudget::Current();
        budget && !budget->MayWrite(std::min(text.size(), kMaxLineLength) + 1))
        return;
    WriteCounted(text);
}

void Log::WriteCounted(std::string_view text)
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
            WriteCounted(line);
        return;
    }
    std::lock_guard lock(m_Lock);
    if (!m_File || lines.empty())
        return;
    for (const std::string& line : lines)
        AppendLocked(line);
    std::fflush(m_File);
}
