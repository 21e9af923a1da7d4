#pragma once
// The program's one working window: the tab control with the pages
// (General, Struct, one "Part %c" per unique part, Arrangement, Scripts,
// Output), the Playback group, the Info group, the Quick Tools, and the File
// and Help menus. Every change that must reach the song goes through
// UpdateSong, which regenerates as a LongTask so that the window keeps
// painting and no second regeneration can start meanwhile. UI thread.
#include "base/FrontEnd.h"
#include "ui/pages/PageHost.h"
#include "ui/shared/FileDialog.h"

#include <QMainWindow>
#include <QUrl>

#include <functional>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class OutputPage;
class Page;
class PartPage;
class PianoRollWindow;
class PlaybackPanel;
class QtFrontEnd;

class MainWindow : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    explicit MainWindow(QtFrontEnd& frontEnd);
    ~MainWindow() override;

    // App::Run: creates the window on the current project, shows it and runs the
    // event loop until the window closes. The log lines of the run around it.
    static int Run(QtFrontEnd& frontEnd);

    // PageHost.
    void RebuildPages() override;
    bool UpdateSong() override;
    void ShowOutputPage() override;
    void MarkChanged() override { m_Changed = true; }

    // What the core shows through the front end.
    void AppendMessage(MessageKind kind, const QString& line);
    void ClearMessages();
    void ResetPlayControls();
    void PlaybackEnded();
    void SongRegenerated();
    void ShowLength(int minutes, int seconds);
    void SetCaption(const QString& caption);
    // Each page in tab order stores its edits (the shared Part page once per Part tab).
    void StorePages();
    // "Play", "00:00:00" and the length of the current project.
    void RefreshPlayPanel();
    void ShowPlayPosition(int part, int bar, int beat);

    // The commands of the buttons and menus.
    void PlayOrStop();
    void ExportMidi();
    void ExportAudio();
    // The score as MusicXML (.musicxml, .xml or .mxl), after a song update.
    void ExportScore();
    // View > Piano Roll: made on first use, then shown on the current song.
    void ShowPianoRoll();
    PianoRollWindow* PianoRoll() const { return m_PianoRoll; }
    void ViewMessageLog();
    void ReRandomizeAll();
    void NewProject();
    void LoadProject();
    // Loads `path` as the current project (after the unsaved-work question when `ask`):
    // what Load Project, the recent-projects list and a dropped file lead to.
    bool OpenProjectFile(const QString& path, bool ask = true);
    // The File menu's "Recent Projects", listed again (it is whenever it opens).
    void RebuildRecentMenu();
    QMenu* RecentMenu() const { return m_RecentMenu; }
    // Save: into the file the project came from or was last saved to; a project never
    // saved asks for a file, as Save As always does. True when the file was written.
    bool SaveProject();
    bool SaveProjectAs();
    void Exit();
    void OpenScriptManual();
    void OpenScriptFunctions();
    void About();

    // The tabs and the pages behind them.
    QTabBar* Tabs() const { return m_Tabs; }
    int PageCount() const { return static_cast<int>(m_TabPages.size()); }
    Page* PageAt(int tab) const;
    OutputPage* Output() const { return m_Output; }
    PlaybackPanel* Playback() const { return m_Playback; }
    // Whether a page edit or a structure change was made since the last save or load.
    bool Changed() const { return m_Changed; }
    // The file of the current project ("" when it was never saved or loaded).
    const QString& ProjectPath() const { return m_ProjectPath; }
    // Before the project is replaced or the window closes: the pages' edits are stored,
    // then, when anything changed since the last save or load, "Save changes to <name>?"
    // with Save / Discard / Cancel. True when the work may go (saved or discarded).
    bool MayDiscardProject();
    // Whether closing and replacing the project ask at all; a front end that ends the
    // window itself without a user (the tests' teardown) turns it off.
    void SetAskToSave(bool ask) { m_AskToSave = ask; }

    // Opens the log and the help documents through the desktop; tests replace it.
    std::function<bool(const QUrl&)> m_OpenUrl;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildShortcuts();
    // Space plays or stops, except while a text field has the focus (it types the space).
    void SpacePressed();
    void BuildPanels(QWidget* central);
    void BuildPages();
    void DestroyPages();
    void OnTabChanged(int index);
    void OpenProgramFile(const char* relative);
    bool SaveTo(const QString& path);
    // The piano roll, when it exists, on the song of the current project.
    void RefreshPianoRoll();

    QtFrontEnd& m_FrontEnd;
    QTabBar* m_Tabs = nullptr;
    QStackedWidget* m_Stack = nullptr;
    std::vector<Page*> m_TabPages;  // one per tab; the Part tabs share one page
    std::vector<Page*> m_Pages;     // each page once, owned by the stack
    PartPage* m_PartPage = nullptr;
    OutputPage* m_Output = nullptr;
    int m_PartTabs = 0;
    bool m_Rebuilding = false;
    bool m_Changed = false;
    bool m_AskToSave = true;
    QString m_ProjectPath;

    PlaybackPanel* m_Playback = nullptr;
    QLabel* m_Length = nullptr;
    QPushButton* m_Update = nullptr;

    FileDialog m_ProjectDialog;
    FileDialog m_MidiDialog;
    FileDialog m_AudioDialog;
    FileDialog m_ScoreDialog;
    PianoRollWindow* m_PianoRoll = nullptr;
    QMenu* m_RecentMenu = nullptr;
};
