#pragma once
// The command-line tool's front end. A message box becomes one line on
// standard error ("Error: Failed to compile ...") and answers its default
// button; engine and script messages reach standard error only when asked
// (--verbose), since they always reach log.txt through the core; a stage
// script that stopped early (a message of kind RunFault) is said as a warning
// either way. The end of a song comes from the playback thread as a flag.
// While script edits are followed (play --follow), what became of each save is
// said in a line, and the engine's messages of a script that did not build are
// printed as they come.
//
// Threads: everything is for the main thread (the tool's UI thread) except
// PlaybackEnded, which the playback thread calls.
#include "base/FrontEnd.h"
#include "output/PlayPosition.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CliFrontEnd : public FrontEnd {
public:
    explicit CliFrontEnd(bool verbose);
    ~CliFrontEnd() override;  // detaches itself when attached

    void Attach();
    void Detach();

    int ShowMessageBox(WindowHandle owner, unsigned style, const std::string& caption,
                       const std::string& text) override;
    void AppendMessage(MessageKind kind, const std::string& line) override;
    // Playback thread: raises the flag and wakes WaitForPlaybackEnd; never waits.
    void PlaybackEnded() override;
    // One line on standard error per report ("New music from 01:03:01", ...).
    void ScriptEditFollowed(const FollowReport& report) override;

    // Script edits are followed: build failures are printed, and the reports said.
    void SetFollowing(bool following) { m_Following = following; }
    // The line said for a report.
    static std::string FollowLine(const FollowReport& report);

    // Lowers the flag before a song is started.
    void ExpectPlayback();
    // Waits up to `timeout` for the song to end by itself; answers whether it has.
    bool WaitForPlaybackEnd(std::chrono::milliseconds timeout);

    // Called before anything is printed (to clear a progress line); main thread only.
    void SetBeforePrint(std::function<void()> beforePrint);

    // While an output is written to its temporary file, the core's messages name
    // that file; they are shown with the user's path (`target`) instead. Empty
    // `temp` ends this.
    void SetTemporaryName(const std::string& temp, const std::string& target);

    // Message boxes with an error caption ("Error", "System Error") shown so far.
    int ErrorBoxCount() const { return m_ErrorBoxes.load(); }

    // Engine and script lines are also kept while capturing (to name the reason a script failed).
    void StartCapture();
    std::vector<std::string> TakeCapture();  // the lines since StartCapture; stops capturing

    // The position display for a position of the core's mailbox (App::CurrentPlayPosition):
    // "%02d:%02d:%02d" of part + 1, bar + 1, beat + 1 while playing, as the window's
    // position display reads, "00:00:00" otherwise.
    static std::string FormatPosition(const PlayPosition& position);

private:
    bool m_Verbose;
    bool m_Attached = false;
    bool m_Following = false;
    std::atomic<int> m_ErrorBoxes{0};
    std::atomic<bool> m_PlaybackEnded{false};
    std::mutex m_EndedLock;  // only the waiting side takes it
    std::condition_variable m_EndedSignal;

    mutable std::mutex m_Lock;  // the fields below
    bool m_Capturing = false;
    std::vector<std::string> m_Capture;
    std::function<void()> m_BeforePrint;
    std::string m_TempName;
    std::string m_TargetName;
};
