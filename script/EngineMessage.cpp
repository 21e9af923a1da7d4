#include "script/EngineMessage.h"

#include "base/FrontEnd.h"
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>

using namespace AngelScript;

namespace {
constexpr size_t kMaxListText = 1023;
}

void AppendToMessageList(MessageKind kind, const std::string& text, const char* prefix)
{
    FrontEnd* frontEnd = CurrentFrontEnd();
    if (!frontEnd)
        return;
    std::string shown = text.substr(0, kMaxListText);
    if (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    frontEnd->AppendMessage(kind, prefix ? prefix + shown : shown);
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
    std::snprintf(text, sizeof text, "%s (%d, %d) : %s : %s", info->section ? info->section : "", info->row,
                  info->col, type, info->message ? info->message : "");
    OnEngineMessage(text, userData);
}
