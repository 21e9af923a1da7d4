#pragma once
// The one small interface through which the core reaches whatever front end
// is attached (the Qt window, the command-line tool, a test). With none
// attached the core runs headless: message boxes go to stderr and answer
// their default button, everything else is dropped.
//
// Every call says its thread. The one that comes from the playback thread
// (PlaybackEnded) must be handed over without waiting for the UI thread, which
// may at that moment be waiting for the playback thread to end.
#include <string>
#include <vector>

using WindowHandle = void*;

// Message-box styles and results, with the values of the classic Windows API
// so that callers read like the rest of the system's descriptions.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The button a message box of this style answers when nobody is there to press one.
int DefaultButton(unsigned style);

// What a line of the Output page's message list is, so a front end can mark
// or act on it without reading its words.
enum class MessageKind {
    BuildFailure,  // the engine's compile messages of a script that did not build
    RunFault,      // a script run stopped: exception, time or memory budget
    ScriptLog,     // a script's own Print/Log line
    Engine,        // any other message of the script engine
    Information,   // the system's own notes (what was loaded, what was taken)
};

// What became of the scripts saved while a song played with script edits followed
// (App::SetFollowScriptEdits): one report when the new music waits for its bar line,
// one when the playback thread took it or could not.
enum class FollowOutcome {
    Waiting,        // rebuilt and regenerated: the new music starts at the next bar line
    Swapped,        // the new music plays on from that bar line, at the same part, bar and beat
    FromPartStart,  // the bars of the part that played changed: the new music plays from its start
    Kept,           // a script did not build, or the new song cannot be played: the old one plays on
    Stopped,        // the part that played is gone from the new song: playback stopped
};

struct FollowReport {
    FollowOutcome m_Outcome = FollowOutcome::Waiting;
    // The saved scripts that were followed, by name, in catalogue order.
    std::vector<std::string> m_Scripts;
    // Swapped and FromPartStart: the position the new music began at, zero-based as the
    // play position counts it (part and bar -1 in the lead-in bar). Stopped: m_Part is
    // the part that played, m_Bar -1.
    int m_Part = -1;
    int m_Bar = -1;
    // Waiting: the structure script was saved and the song's structure made again, so
    // its unique parts and parts are new objects (a window builds its pages again).
    bool m_StructureRemade = false;
    // Kept: why, in one line; the engine's messages went to the message list as usual.
    std::string m_Reason;
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // A modal message box; returns the button pressed (IDOK, IDYES, ...). UI thread.
    virtual int ShowMessageBox(WindowHandle owner, unsigned style, const std::string& caption,
                               const std::string& text) = 0;
    // Appends one line of that kind to the Output page's message list. UI thread.
    virtual void AppendMessage(MessageKind kind, const std::string& line)
    {
        (void)kind;
        (void)line;
    }
    // Empties the Output page's message list (at the start of every script update). UI thread.
    virtual void ClearMessages() {}
    // Brings the Output page to the front (after a failed build). UI thread.
    virtual void ShowOutputPage() {}
    // Play button reads "Play", position display "00:00:00". UI thread.
    virtual void ResetPlayControls() {}
    // The song played to its end and the device was silenced. Playback thread: an
    // implementation queues the work for its own thread and returns at once.
    virtual void PlaybackEnded() {}
    // The song was regenerated (new notes, tracks, length). UI thread.
    virtual void SongRegenerated() {}
    // A saved script was followed while the song played (App::PollScriptEdits). UI thread.
    virtual void ScriptEditFollowed(const FollowReport& report) { (void)report; }
    // Length display "Length: %d mins %d sec". UI thread.
    virtual void ShowLength(int minutes, int seconds)
    {
        (void)minutes;
        (void)seconds;
    }
    // The main window's caption; called only when a main window exists. UI thread.
    virtual void SetCaption(const std::string& caption) { (void)caption; }
    // Asks every page to store its edits into the project (UM_STOREPAGE). UI thread.
    virtual void StorePages() {}
    // Whether a main window exists (App::SetTitle only sets a caption then). UI thread.
    virtual bool HasMainWindow() const { return false; }
};

// The front end in use, or null when headless. Any thread.
FrontEnd* CurrentFrontEnd();
// Attaches a front end (null detaches); the caller keeps ownership. UI thread, while no
// song plays: the playback thread may otherwise still be calling the one it found.
void AttachFrontEnd(FrontEnd* frontEnd);

// printf-style message box through the front end (at most 1023 characters of text).
// Headless: prints "caption: text" to stderr and answers the default button. UI thread.
// While a script runs, a repeat of a box already shown in its run is counted instead
// (OutputBudget) and answers the default button.
int ShowMessage(WindowHandle owner, unsigned style, const char* caption, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// While one lives on a thread, ShowMessage there shows nothing, answers the default
// button and marks the scope: a stage worker, whose item is then made again in order,
// where the box opens in its place among the others.
class NoMessageBoxes {
public:
    NoMessageBoxes();
    ~NoMessageBoxes();
    NoMessageBoxes(const NoMessageBoxes&) = delete;
    NoMessageBoxes& operator=(const NoMessageBoxes&) = delete;

    // Whether a box was asked for since the scope began or since Clear.
    bool Asked() const { return m_Asked; }
    void Clear() { m_Asked = false; }

private:
    friend int ShowMessage(WindowHandle, unsigned, const char*, const char*, ...);
    NoMessageBoxes* m_Previous;
    bool m_Asked = false;
};
