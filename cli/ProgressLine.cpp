#include "cli/ProgressLine.h"

#include <unistd.h>

ProgressLine::ProgressLine(std::FILE* stream) : ProgressLine(stream, ::isatty(::fileno(stream)) == 1) {}

ProgressLine::ProgressLine(std::FILE* stream, bool enabled) : m_Stream(stream), m_Enabled(enabled) {}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Draw(const std::string& text)
{
    if (!m_Enabled)
        return;
    std::string line = "\r" + text;
    // Blank out what is left of a longer previous text.
    if (text.size() < m_Shown)
        line.append(m_Shown - text.size(), ' ') += "\r" + text;
    std::fputs(line.c_str(), m_Stream);
    std::fflush(m_Stream);
    m_Shown = text.size();
    m_Drawn = true;
}

void ProgressLine::Clear()
{
    if (!m_Enabled || !m_Drawn)
        return;
    // Appended, not "\r" + ...: GCC 12 at -O3 warns (-Wrestrict) about that form in <string>.
    const std::string blank = std::string("\r").append(m_Shown, ' ').append("\r");
    std::fputs(blank.c_str(), m_Stream);
    std::fflush(m_Stream);
    m_Shown = 0;
    m_Drawn = false;
}

void ProgressLine::Finish()
{
    if (!m_Enabled || !m_Drawn)
        return;
    std::fputc('\n', m_Stream);
    std::fflush(m_Stream);
    m_Shown = 0;
    m_Drawn = false;
}
