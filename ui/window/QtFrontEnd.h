#pragma once
// The core's front end for the window: message boxes as QMessageBox, the
// Output page's message list, the play controls, the length and the caption.
//
// Threads: calls made on the user-interface thread run at once. Calls from
// the long-task thread (LongTask) are handed to the user-interface thread and wait
// for it (so the two never touch the model at once). The playback thread only
// reports the end of the song; that is queued and returns at once.
#include "base/FrontEnd.h"

#include <QObject>

#include <functional>
#include <set>
#include <string>

class MainWindow;

class QtFrontEnd : public QObject, public FrontEnd {
    Q_OBJECT
public:
    // Attaches itself to the core; detaches when destroyed.
    QtFrontEnd();
    ~QtFrontEnd() override;

    // The main window while it exists (null before and after). UI thread.
    void SetMainWindow(MainWindow* window);
    MainWindow* Window() const { return m_Window; }

    int ShowMessageBox(WindowHandle owner, unsigned style, const std::string& caption,
                       const std::string& text) override;
    void AppendMessage(MessageKind kind, const std::string& line) override;
    void ClearMessages() override;
    void ShowOutputPage() override;
    void ResetPlayControls() override;
    void PlaybackEnded() override;
    void SongRegenerated() override;
    void ShowLength(int minutes, int seconds) override;
    void SetCaption(const std::string& caption) override;
    void StorePages() override;
    bool HasMainWindow() const override { return m_Window != nullptr; }

    // How many boxes were shown and how many repeats went to the log only (tests).
    int BoxesShown() const { return m_BoxesShown; }
    int RepeatsLogged() const { return m_RepeatsLogged; }

private:
    Q_INVOKABLE void OnPlaybackEnded();
    // Runs `work` on the user-interface thread: at once there, waiting for it
    // from the long-task thread (unless `touchesModel` is false: work on widgets only
    // is queued, in order with the rest), queued from any other thread.
    void OnUiThread(const std::function<void()>& work, bool touchesModel = true);
    int ShowBox(unsigned style, const std::string& caption, const std::string& text);

    MainWindow* m_Window = nullptr;
    // Texts of the boxes shown during the current regeneration.
    std::set<std::string> m_ShownThisRun;
    unsigned m_ShownSerial = 0;
    int m_BoxesShown = 0;
    int m_RepeatsLogged = 0;
};
