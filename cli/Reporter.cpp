/*
 * Sends every line through Print, which takes the progress line down first, so that a message does
 * not run into its text.
 */
#include "cli/Reporter.h"

#include "cli/ProgressLine.h"

void Reporter::BeforePrint()
{
    if (m_Progress)
        m_Progress->Clear();
}

void Reporter::Print(std::FILE* stream, const std::string& line)
{
    BeforePrint();
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
    // Flushed line by line, so that a reader of a pipe sees each at once.
    std::fflush(stream);
}

void Reporter::Info(const std::string& line) { Print(m_InfoToStderr ? stderr : stdout, line); }

void Reporter::Error(const std::string& message) { Print(stderr, "Error: " + message); }

void Reporter::Warning(const std::string& message) { Print(stderr, "Warning: " + message); }
