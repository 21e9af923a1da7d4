#include "script/EngineMessage.h"

#include "base/FrontEnd.h"
#include "base/Log.h"
#include "base/OutputBudget.h"
#include "base/UncountedMemory.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

using namespace AngelScript;

namespace {
constexpr size_t kMaxListText = 1023;

// A line held back while a module builds; `compile` marks the engine's compile messages.
struct HeldLine {
    MessageKind m_Kind;
    std::string m_Line;
    bool m_Compile;
};

// The build under way (UI thread only: modules are built there).
int g_BuildDepth = 0;
std::vector<HeldLine> g_Held;
bool g_InCompileMessage = false;

// What the front end keeps of a line is the program's, not the script's: a run's memory
// account must not depend on which front end shows it.
void Deliver(MessageKind kind, const std::string& line)
{
    if (FrontEnd* frontEnd = CurrentFrontEnd()) {
        UncountedMemory uncounted;
        frontEnd->AppendMessage(kind, line);
    }
}

thread_local std::vector<HeldMessage>* t_Held = nullptr;

}  // namespace

MessageListHold::MessageListHold(std::vector<HeldMessage>& lines) : m_Previous(t_Held) { t_Held = &lines; }

MessageListHold::~MessageListHold() { t_Held = m_Previous; }

void DeliverMessages(const std::vector<HeldMessage>& lines)
{
    for (const HeldMessage& line : lines)
        Deliver(line.m_Kind, line.m_Line);
}

void AppendToMessageList(MessageKind kind, const std::string& text, const char* prefix)
{
    if (!CurrentFrontEnd())
        return;
    // Every list line follows its log line: one the run's budget dropped is dropped here too.
    if (const OutputBudget* budget = OutputBudget::Current(); budget && budget->LastDropped())
        return;
    std::string shown = text.substr(0, kMaxListText);
    if (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    std::string line = prefix ? prefix + shown : shown;
    if (t_Held) {
        // A copy made outside the run's account: the line itself is freed here, as it
        // would be once delivered.
        UncountedMemory uncounted;
        t_Held->push_back({kind, line});
        return;
    }
    if (g_BuildDepth > 0) {
        g_Held.push_back({kind, std::move(line), g_InCompileMessage});
        return;
    }
    Deliver(kind, line);
}

ScriptBuildMessages::ScriptBuildMessages() { ++g_BuildDepth; }

ScriptBuildMessages::~ScriptBuildMessages()
{
    if (!m_Finished)
        Finish(false);
}

void ScriptBuildMessages::Finish(bool buildFailed)
{
    if (m_Finished)
        return;
    m_Finished = true;
    if (--g_BuildDepth > 0)
        return;  // an outer build hands them over with its own outcome
    std::vector<HeldLine> held;
    held.swap(g_Held);
    for (const HeldLine& line : held)
        Deliver(line.m_Compile ? (buildFailed ? MessageKind::BuildFailure : MessageKind::Engine) : line.m_Kind,
                line.m_Line);
}

void OnEngineMessage(const char* text, void* userData)
{
    (void)userData;
    OnEngineMessage(MessageKind::Engine, text);
}

void OnEngineMessage(MessageKind kind, const char* text)
{
    if (!text)
        text = "";
    Log::Write("MESSAGE FROM SCRIPT ENGINE: %s", text);
    AppendToMessageList(kind, text);
}

void EngineMessagef(const char* format, ...)
{
    char text[kMaxListText + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OnEngineMessage(MessageKind::Engine, text);
}

void EngineMessagef(MessageKind kind, const char* format, ...)
{
    char text[kMaxListText + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OnEngineMessage(kind, text);
}

void OnEngineMessageInfo(const asSMessageInfo* info, void* userData)
{
    if (!info)
        return;
    const char* type = info->type == asMSGTYPE_ERROR ? "Error" : info->type == asMSGTYPE_WARNING ? "Warning" : "Info";
    char text[kMaxListText + 1];
    std::snprintf(text, sizeof text, "%s (%d, %d) : %s : %s", info->section ? info->section : "", info->row, info->col,
                  type, info->message ? info->message : "");
    const bool outer = g_InCompileMessage;
    g_InCompileMessage = true;
    OnEngineMessage(text, userData);
    g_InCompileMessage = outer;
}
