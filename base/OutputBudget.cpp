/*
 * Rations what a script run writes and shows. The constructor makes the object its thread's
 * current budget and the destructor puts the previous one back, so lifetimes must nest. MayWrite
 * and MayShow decide and count during the run; Summary turns the counts into lines without
 * resetting them.
 */
#include "base/OutputBudget.h"

#include "base/UncountedMemory.h"

#include <cstring>

namespace {
thread_local OutputBudget* t_Current = nullptr;

// A message box's format as the summary shows it: every conversion as "...".
std::string Shown(const char* format)
{
    std::string text;
    for (const char* c = format; c && *c; ++c) {
        if (*c != '%') {
            text += *c;
            continue;
        }
        if (c[1] == '%') {
            text += '%';
            ++c;
            continue;
        }
        // Skips flags, width, precision and length up to the conversion letter: "%-5.2lf bars"
        // becomes "... bars".
        while (c[1] && !std::strchr("diouxXeEfFgGaAcspn", c[1]))
            ++c;
        if (c[1])
            ++c;
        text += "...";
    }
    return text;
}
}  // namespace

OutputBudget::OutputBudget(std::string who) : m_Who(std::move(who)), m_Previous(t_Current) { t_Current = this; }

OutputBudget::~OutputBudget() { t_Current = m_Previous; }

OutputBudget* OutputBudget::Current() { return t_Current; }

bool OutputBudget::MayWrite(size_t bytes)
{
    // A dropped line adds nothing to m_Written, so a shorter one may still fit afterwards.
    m_LastDropped = m_Written + bytes > kBytes;
    if (m_LastDropped)
        ++m_Dropped;
    else
        m_Written += bytes;
    return !m_LastDropped;
}

bool OutputBudget::MayShow(const char* caption, const char* format)
{
    const std::string captionText = caption ? caption : "";
    for (Kind& kind : m_Kinds) {
        // Equal addresses settle it, two nulls included; strcmp needs both pointers set.
        if (kind.m_Caption == captionText &&
            (kind.m_Format == format || (kind.m_Format && format && std::strcmp(kind.m_Format, format) == 0))) {
            ++kind.m_Repeats;
            return false;
        }
    }
    // What the program keeps about the run, not what the script holds.
    UncountedMemory uncounted;
    // Only the format's pointer is kept, and Summary reads it later, so the text must live until
    // then.
    m_Kinds.push_back({captionText, format, 0});
    return true;
}

std::vector<std::string> OutputBudget::Summary() const
{
    std::vector<std::string> lines;
    for (const Kind& kind : m_Kinds) {
        if (kind.m_Repeats == 0)
            continue;
        lines.push_back(m_Who + ": " + (kind.m_Caption.empty() ? "" : kind.m_Caption + ": ") + Shown(kind.m_Format) +
                        " (repeated " + std::to_string(kind.m_Repeats) + " times)");
    }
    if (m_Dropped > 0)
        lines.push_back(m_Who + " wrote more than " + std::to_string(kBytes >> 20) + " MB in one run; " +
                        std::to_string(m_Dropped) + " further lines were dropped");
    return lines;
}
