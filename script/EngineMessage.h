#pragma once
// The one channel for engine and loader messages: the log ("MESSAGE FROM
// SCRIPT ENGINE: ...") and, when a front end is attached, the Output page's
// message list, each line with its kind. UI thread (scripts are built and run
// there), except for the lines a stage worker holds back (MessageListHold).
#include "base/FrontEnd.h"

#include <angelscript.h>

#include <string>
#include <vector>

// Writes the log line and appends the text (at most 1023 characters, one
// trailing line feed dropped) to the message list. `userData` is unused.
void OnEngineMessage(const char* text, void* userData = nullptr);
// The same for a message of a known kind (a build failure, a run fault, ...).
void OnEngineMessage(MessageKind kind, const char* text);
// printf-style convenience over OnEngineMessage (kind Engine, or the one given).
void EngineMessagef(const char* format, ...) __attribute__((format(printf, 1, 2)));
void EngineMessagef(MessageKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The engine's message callback: formats a compile message as
// "<section> (<row>, <column>) : <Error|Warning|Info> : <text>" and hands it to OnEngineMessage
// (kind Engine; during a ScriptBuildMessages scope, see there).
void OnEngineMessageInfo(const AngelScript::asSMessageInfo* info, void* userData);

// While one lives, a module is being built: the engine's compile messages reach the log
// at once, but the message list only when the build's outcome is known (Finish), as
// BuildFailure when the build failed and as Engine messages when it built (warnings of a
// script that works). Every other line said meanwhile (a global initialiser's Print) is
// held with them, so the list keeps the order in which everything was said.
class ScriptBuildMessages {
public:
    ScriptBuildMessages();
    ~ScriptBuildMessages();  // Finish(false) when not finished
    ScriptBuildMessages(const ScriptBuildMessages&) = delete;
    ScriptBuildMessages& operator=(const ScriptBuildMessages&) = delete;

    // Hands the held lines to the message list, in order.
    void Finish(bool buildFailed);

private:
    bool m_Finished = false;
};

// Appends one line to the message list when a front end is attached: the text,
// cut at 1023 characters and without one trailing line feed, after `prefix`
// (scripts' lines carry " msg: ").
void AppendToMessageList(MessageKind kind, const std::string& text, const char* prefix = "");

// A message-list line kept back, with its kind.
struct HeldMessage {
    MessageKind m_Kind;
    std::string m_Line;
};

// While one lives, the lines its thread appends to the message list are kept in
// `lines` instead: an item made on a stage worker has them delivered afterwards,
// in the song's order (DeliverMessages, RunCapture). The innermost takes them.
class MessageListHold {
public:
    explicit MessageListHold(std::vector<HeldMessage>& lines);
    ~MessageListHold();
    MessageListHold(const MessageListHold&) = delete;
    MessageListHold& operator=(const MessageListHold&) = delete;

private:
    std::vector<HeldMessage>* m_Previous;
};

// Appends held lines to the message list as they stand. UI thread.
void DeliverMessages(const std::vector<HeldMessage>& lines);
