#include "cli/CliFrontEnd.h"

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
    // A stage script that did not run to its end: the song is still made (as in the
    // window, where only the Output page tells), so the tool says so even without
    // --verbose, or nobody running it unattended would know. While the scripts load,
    // a failure is said once per file by the session instead.
    const bool warn = !m_Verbose && !capturing && kind == MessageKind::RunFault;
    // A script saved while the song plays and followed: why it did not build is
    // what the person who saved it looks for.
    const bool buildFailure = !m_Verbose && !capturing && m_Following && kind == MessageKind::BuildFailure;
    if (!m_Verbose && !warn && !buildFailure)
        return;
    if (beforePrint)
        beforePrint();
    std::fprintf(stderr, "%s%s\n", warn ? "Warning: " : "", line.c_str());
    std::fflush(stderr);
}

void CliFrontEnd::PlaybackEnded()
{
    // The playback thread: a flag and a wake-up, nothing that waits for the main thread.
    m_PlaybackEnded.store(true, std::memory_order_release);
    m_EndedSignal.notify_all();
}

std::string CliFrontEnd::FollowLine(const FollowReport& report)
{
    std::string scripts;
    for (const std::string& name : report.m_Scripts)
        scripts += (scripts.empty() ? "" : ", ") + name;
    char position[48];
    std::snprintf(position, sizeof position, "%02d:%02d:01", report.m_Part + 1, report.m_Bar + 1);
    switch (report.m_Outcome) {
    case FollowOutcome::Waiting:
        return "Saved " + scripts + (report.m_StructureRemade ? ": structure made again;" : ":") +
               " the new music starts at the next bar line";
    case FollowOutcome::Swapped: return "New music from " + std::string(position);
    case FollowOutcome::FromPartStart:
        return "New music from the start of part " + std::to_string(report.m_Part + 1) + " (" + position + ")";
    case FollowOutcome::Kept: return "Warning: " + report.m_Reason + "; the old music plays on";
    case FollowOutcome::Stopped:
        return "Part " + std::to_string(report.m_Part + 1) + " is gone from the new song: playback stopped";
    }
    return {};
}

void CliFrontEnd::ScriptEditFollowed(const FollowReport& report)
{
    std::function<void()> beforePrint;
    {
        std::lock_guard lock(m_Lock);
        beforePrint = m_BeforePrint;
    }
    if (beforePrint)
        beforePrint();
    std::fprintf(stderr, "%s\n", FollowLine(report).c_str());
    std::fflush(stderr);
}

void CliFrontEnd::ExpectPlayback() { m_PlaybackEnded.store(false, std::memory_order_release); }

bool CliFrontEnd::WaitForPlaybackEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_EndedLock);
    // A wake-up given just before this wait began is not lost for longer than `timeout`.
    return m_EndedSignal.wait_for(lock, timeout, [this] { return m_PlaybackEnded.load(std::memory_order_acquire); });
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

std::string CliFrontEnd::FormatPosition(const PlayPosition& position)
{
    if (!position.m_Playing)
        return "00:00:00";
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", position.m_Part + 1, position.m_Bar + 1, position.m_Beat + 1);
    return text;
}
