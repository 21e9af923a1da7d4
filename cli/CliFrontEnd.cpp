#include "cli/CliFrontEnd.h"

#include "output/PlayPosition.h"

#include <cstdio>

namespace {
// One line: line breaks in a message box's text become spaces.
std::string OneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r')
            continue;
        out += c == '\n' ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A stage script that did not run to its end: the song is still made (as in
// the window, where only the Output page tells), so the tool says so even
// without --verbose, or nobody running it unattended would know.
bool IsRunFailure(const std::string& line)
{
    if (line.rfind("Script <", 0) == 0)
        for (const char* what : {"> stopped by an exception in ", "> ran longer than ", "> was aborted",
                                 "> did not finish "})
            if (line.find(what) != std::string::npos)
                return true;
    return line.rfind("Failed to prepare ", 0) == 0 || line.rfind("Failed to pass argument ", 0) == 0;
}
}  // namespace

CliFrontEnd::CliFrontEnd(bool verbose) : m_Verbose(verbose) {}

CliFrontEnd::~CliFrontEnd() { Detach(); }

void CliFrontEnd::Attach()
{
    AttachFrontEnd(this);
    m_Attached = true;
}

void CliFrontEnd::Detach()
{
    if (m_Attached && CurrentFrontEnd() == this)
        AttachFrontEnd(nullptr);
    m_Attached = false;
}

void CliFrontEnd::SetBeforePrint(std::function<void()> beforePrint)
{
    std::lock_guard lock(m_Lock);
    m_BeforePrint = std::move(beforePrint);
}

void CliFrontEnd::SetTemporaryName(const std::string& temp, const std::string& target)
{
    std::lock_guard lock(m_Lock);
    m_TempName = temp;
    m_TargetName = target;
}

int CliFrontEnd::ShowMessageBox(WindowHandle, unsigned style, const std::string& caption, const std::string& text)
{
    std::string line = caption.empty() ? OneLine(text) : caption + ": " + OneLine(text);
    if (caption.rfind("Error", 0) == 0 || caption.rfind("System Error", 0) == 0)
        ++m_ErrorBoxes;
    std::function<void()> beforePrint;
    {
        std::lock_guard lock(m_Lock);
        beforePrint = m_BeforePrint;
        for (size_t at = 0; !m_TempName.empty() && (at = line.find(m_TempName, at)) != std::string::npos;) {
            line.replace(at, m_TempName.size(), m_TargetName);
            at += m_TargetName.size();
        }
    }
    if (beforePrint)
        beforePrint();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return DefaultButton(style);
}

void CliFrontEnd::AppendMessage(MessageKind kind, const std::string& line)
{
    std::function<void()> beforePrint;
    bool capturing = false;
    {
        std::lock_guard lock(m_Lock);
        capturing = m_Capturing;
        if (capturing)
            m_Capture.push_back(line);
        beforePrint = m_BeforePrint;
    }
    // While the scripts load, a failure is said once per file by the session instead.
    const bool warn = !m_Verbose && !capturing && (kind == MessageKind::RunFault || IsRunFailure(line));
    if (!m_Verbose && !warn)
        return;
    if (beforePrint)
        beforePrint();
    std::fprintf(stderr, "%s%s\n", warn ? "Warning: " : "", line.c_str());
    std::fflush(stderr);
}


void CliFrontEnd::StartCapture()
{
    std::lock_guard lock(m_Lock);
    m_Capturing = true;
    m_Capture.clear();
}

std::vector<std::string> CliFrontEnd::TakeCapture()
{
    std::lock_guard lock(m_Lock);
    m_Capturing = false;
    return std::move(m_Capture);
}

CliFrontEnd::Position CliFrontEnd::CurrentPosition() const
{
    const PlayPosition latest = PlayPositionMailbox::Instance().Read();
    return Position{latest.m_Part, latest.m_Bar, latest.m_Beat, latest.m_Playing};
}

std::string CliFrontEnd::FormatPosition(const Position& position)
{
    if (!position.m_Shown)
        return "00:00:00";
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", position.m_Part + 1, position.m_Bar + 1,
                  position.m_Beat + 1);
    return text;
}
