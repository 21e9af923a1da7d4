/*
 * Builds the main window of tabs, playback panel and menus, and carries the user's commands to the
 * App object. Opening, creating or re-randomizing a project first checks that no LongTask runs and
 * that MayDiscardProject agrees, then stops playback and rebuilds the pages once the new project
 * is there. m_Changed and m_ProjectPath record whether work is unsaved and where Save writes, so
 * they change only after an operation has succeeded. The Part tabs share a single PartPage, which
 * follows g_CurrentPart.
 */
#include "ui/window/MainWindow.h"

#include "app/App.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "base/Random.h"
#include "base/UserRandom.h"
#include "model/Song.h"
#include "pipeline/Project.h"
#include "ui/pages/ArrangementPage.h"
#include "ui/pages/GeneralPage.h"
#include "ui/pages/OutputPage.h"
#include "ui/pages/PartLetter.h"
#include "ui/pages/PartPage.h"
#include "ui/pages/ScriptsPage.h"
#include "ui/pages/StructPage.h"
#include "ui/pianoroll/PianoRollWindow.h"
#include "ui/shared/DesktopFile.h"
#include "ui/shared/LongTask.h"
#include "ui/shared/UiResources.h"
#include "ui/shared/WidgetNames.h"
#include "ui/startup/NewProjectDialog.h"
#include "ui/window/AudioExportDialog.h"
#include "ui/window/PlaybackMenu.h"
#include "ui/window/PlaybackPanel.h"
#include "ui/window/QtFrontEnd.h"
#include "ui/window/RecentProjects.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>

namespace {

// The window's fixed size and the tab control's place (the classic dialog's
// units at about 1.5 pixels across and 1.63 down).
constexpr int kWidth = 686;
constexpr int kHeight = 436;
constexpr int kPageWidth = 503;
constexpr int kPageHeight = 393;

QString LengthText(int minutes, int seconds) { return QString::asprintf("Length: %d mins %d sec", minutes, seconds); }

QPushButton* ToolButton(QWidget* parent, const char* name, const QString& text, int y)
{
    auto* button = Named(new QPushButton(text, parent), name, text);
    button->setGeometry(17, y, 125, 26);
    return button;
}

}  // namespace

MainWindow::MainWindow(QtFrontEnd& frontEnd)
    : QMainWindow(nullptr),
      m_FrontEnd(frontEnd),
      m_ProjectDialog(this),
      m_MidiDialog(this),
      m_AudioDialog(this),
      m_ScoreDialog(this)
{
    LoadUiResources();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/icon.svg")));
    m_OpenUrl = &DesktopFile::OpenWithDesktop;

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("mainPanel"));
    central->setFixedSize(kWidth, kHeight);
    setCentralWidget(central);
    BuildMenus();
    BuildShortcuts();
    setAcceptDrops(true);
    // The panels come before the pages, because BuildPages fills the m_Tabs and m_Stack that
    // BuildPanels creates.
    BuildPanels(central);
    BuildPages();
    // The layout holds the window at its size hint, the fixed 686 by 436 panel plus the menu bar,
    // so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Registration comes after the widgets are built, since calls such as ShowLength and
    // ResetPlayControls use pointers that BuildPanels sets.
    m_FrontEnd.SetMainWindow(this);
    App::Instance().SetMainWindow(this);
    App::Instance().SetTitle(nullptr);
    // A project loaded before the window (welcome dialog, command line) is named by its
    // file; Save writes there again.
    const QFileInfo named(QString::fromStdString(App::Instance().ProjectName()));
    // Only the absolute path of an existing file counts as a place to save to. In other cases
    // m_ProjectPath stays empty and Save asks for a name.
    if (named.isAbsolute() && named.isFile()) {
        m_ProjectPath = named.filePath();
        RecentProjects::Add(m_ProjectPath);
    }
}

MainWindow::~MainWindow()
{
    // The front end's pointer is cleared only if it still names this window, so a window
    // registered later keeps its place.
    if (m_FrontEnd.Window() == this)
        m_FrontEnd.SetMainWindow(nullptr);
    App::Instance().SetMainWindow(nullptr);
}

int MainWindow::Run(QtFrontEnd& frontEnd)
{
    Log::Write("Running App...");
    int result = 0;
    {
        // The inner block ends the window's life before the final log line, while the caller's
        // front end still exists.
        MainWindow window(frontEnd);
        window.m_Tabs->setCurrentIndex(0);
        window.show();
        window.RefreshPlayPanel();
        Log::Write("Running App... Entering main loop");
        result = QApplication::exec();
        // Playback ends before the window and the front end go.
        App::Instance().Stop();
    }
    Log::Write("Running App... DONE");
    return result;
}

void MainWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    // The helper takes commands of the form void f() only. SaveProject and SaveProjectAs return
    // bool, so they are connected below through lambdas that drop the result.
    auto add = [this](QMenu* menu, const char* name, const QString& text, void (MainWindow::*command)(),
                      const QKeySequence& keys = {}) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    add(file, "newProjectAction", QStringLiteral("New Project"), &MainWindow::NewProject,
        QKeySequence(Qt::CTRL | Qt::Key_N));
    add(file, "loadProjectAction", QStringLiteral("Load Project"), &MainWindow::LoadProject,
        QKeySequence(Qt::CTRL | Qt::Key_O));
    m_RecentMenu = file->addMenu(QStringLiteral("Recent Projects"));
    m_RecentMenu->setObjectName(QStringLiteral("recentProjectsMenu"));
    // The list is rebuilt each time the menu is about to open, so files added or removed meanwhile
    // show correctly. The direct call that follows gives the menu its content from the start.
    connect(m_RecentMenu, &QMenu::aboutToShow, this, &MainWindow::RebuildRecentMenu);
    RebuildRecentMenu();
    QAction* save = file->addAction(QStringLiteral("Save Project"));
    save->setObjectName(QStringLiteral("saveProjectAction"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] { SaveProject(); });
    QAction* saveAs = file->addAction(QStringLiteral("Save Project As..."));
    saveAs->setObjectName(QStringLiteral("saveProjectAsAction"));
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAs, &QAction::triggered, this, [this] { SaveProjectAs(); });
    file->addSeparator();
    add(file, "exportMidiAction", QStringLiteral("Export MIDI..."), &MainWindow::ExportMidi,
        QKeySequence(Qt::CTRL | Qt::Key_E));
    add(file, "exportAudioAction", QStringLiteral("Export audio..."), &MainWindow::ExportAudio);
    add(file, "exportScoreAction", QStringLiteral("Export Score (MusicXML)..."), &MainWindow::ExportScore);
    file->addSeparator();
    add(file, "exitAction", QStringLiteral("Exit"), &MainWindow::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    add(view, "pianoRollAction", QStringLiteral("Piano Roll"), &MainWindow::ShowPianoRoll);

    auto* playback = new PlaybackMenu(this);
    playback->setObjectName(QStringLiteral("playbackMenu"));
    menuBar()->addMenu(playback);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    add(help, "scriptManualAction", QStringLiteral("Script Manual"), &MainWindow::OpenScriptManual);
    add(help, "scriptFunctionsAction", QStringLiteral("Script Functions"), &MainWindow::OpenScriptFunctions);
    add(help, "aboutAction", QStringLiteral("About"), &MainWindow::About);
}

void MainWindow::BuildShortcuts()
{
    auto* update = new QShortcut(QKeySequence(Qt::Key_F5), this);
    update->setObjectName(QStringLiteral("updateShortcut"));
    connect(update, &QShortcut::activated, this, [this] {
        if (!LongTask::IsRunning())
            UpdateSong();
    });
    auto* play = new QShortcut(QKeySequence(Qt::Key_Space), this);
    play->setObjectName(QStringLiteral("playShortcut"));
    connect(play, &QShortcut::activated, this, &MainWindow::SpacePressed);
}

void MainWindow::SpacePressed()
{
    // Text fields take the space themselves before any shortcut; this guards the rest
    // (a read-only text, a spin box).
    QWidget* focus = QApplication::focusWidget();
    // With no focused widget focus is null, each cast gives null as well, and Space goes on to
    // PlayOrStop.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
        qobject_cast<QAbstractSpinBox*>(focus))
        return;
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        return;
    PlayOrStop();
}

void MainWindow::RebuildRecentMenu()
{
    // clear also deletes the old entries, which this menu owns, and their connections with them.
    m_RecentMenu->clear();
    const QStringList files = RecentProjects::List();
    if (files.isEmpty()) {
        QAction* none = m_RecentMenu->addAction(QStringLiteral("(none)"));
        none->setEnabled(false);
        return;
    }
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        // "&1 name": the number is the entry's key; a '&' of the file name stays a '&'.
        QString shown = file;
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The number is filled in first, so a "%1" inside a file name is not taken for a
        // placeholder. As third entry, /a/R&B.ktr becomes "&3 /a/R&&B.ktr" and is shown as "3
        // /a/R&B.ktr".
        QAction* action = m_RecentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        action->setObjectName(QStringLiteral("recentProjectAction%1").arg(i + 1));
        action->setData(file);
        // The lambda keeps its own copy of the path, since the list it came from is local to this
        // method.
        connect(action, &QAction::triggered, this, [this, file] { OpenProjectFile(file); });
    }
}

void MainWindow::BuildPanels(QWidget* central)
{
    // The tab control: a bar with scroll buttons (any number of unique parts fits)
    // above the page area.
    auto* tabFrame = new QFrame(central);
    tabFrame->setObjectName(QStringLiteral("tabControl"));
    tabFrame->setGeometry(3, 3, 512, 430);
    m_Tabs = Named(new QTabBar(tabFrame), "pageTabs", QStringLiteral("Pages"));
    m_Tabs->setUsesScrollButtons(true);
    m_Tabs->setExpanding(false);
    m_Tabs->setDrawBase(true);
    m_Tabs->setGeometry(0, 0, 512, 28);
    // Connected before any tab exists, so tab changes during BuildPages arrive in OnTabChanged
    // too, which ignores them while m_Rebuilding is true.
    connect(m_Tabs, &QTabBar::currentChanged, this, &MainWindow::OnTabChanged);
    auto* pageFrame = new QFrame(tabFrame);
    pageFrame->setObjectName(QStringLiteral("pageFrame"));
    pageFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    pageFrame->setGeometry(0, 27, 512, 403);
    m_Stack = new QStackedWidget(pageFrame);
    m_Stack->setObjectName(QStringLiteral("pageStack"));
    m_Stack->setGeometry(4, 5, kPageWidth, kPageHeight);

    m_Playback = new PlaybackPanel(central);
    m_Playback->setGeometry(521, 14, 159, 154);
    connect(m_Playback, &PlaybackPanel::PlayClicked, this, &MainWindow::PlayOrStop);

    auto* info = Named(new QGroupBox(QStringLiteral("Info"), central), "infoGroup", QStringLiteral("Info"));
    info->setGeometry(521, 172, 159, 86);
    m_Length = Named(new QLabel(LengthText(0, 0), info), "lengthLabel", LengthText(0, 0));
    m_Length->setAlignment(Qt::AlignCenter);
    m_Length->setGeometry(6, 24, 147, 16);
    m_Update = ToolButton(info, "updateButton", QStringLiteral("Update"), 47);
    connect(m_Update, &QPushButton::clicked, this, [this] { UpdateSong(); });

    auto* tools =
        Named(new QGroupBox(QStringLiteral("Quick Tools"), central), "quickToolsGroup", QStringLiteral("Quick Tools"));
    tools->setGeometry(521, 262, 159, 171);
    // Four buttons share the group's height: 26 pixels each, 10 apart.
    connect(ToolButton(tools, "exportMidiButton", QStringLiteral("Export to .MID"), 26), &QPushButton::clicked, this,
            &MainWindow::ExportMidi);
    connect(ToolButton(tools, "exportAudioButton", QStringLiteral("Export to audio"), 62), &QPushButton::clicked, this,
            &MainWindow::ExportAudio);
    connect(ToolButton(tools, "viewLogButton", QStringLiteral("View message log"), 98), &QPushButton::clicked, this,
            &MainWindow::ViewMessageLog);
    connect(ToolButton(tools, "reRandomizeButton", QStringLiteral("Re-Randomize All"), 134), &QPushButton::clicked,
            this, &MainWindow::ReRandomizeAll);
}

void MainWindow::BuildPages()
{
    // QTabBar makes the first tab added the current one and emits currentChanged. The flag keeps
    // OnTabChanged from working on a tab list that is only half filled.
    m_Rebuilding = true;
    const Project* project = App::Instance().CurrentProject();
    const Song* song = project ? project->m_Song : nullptr;
    // Without a project or a song there are no Part tabs, and only the five fixed tabs are made.
    m_PartTabs = song ? static_cast<int>(song->m_UniqueParts.size()) : 0;

    auto* general = new GeneralPage(*this, m_Stack);
    auto* structure = new StructPage(*this, m_Stack);
    m_PartPage = new PartPage(*this, m_Stack);
    auto* arrangement = new ArrangementPage(*this, m_Stack);
    auto* scripts = new ScriptsPage(*this, m_Stack);
    m_Output = new OutputPage(*this, m_Stack);
    m_Pages = {general, structure, m_PartPage, arrangement, scripts, m_Output};
    SetNames(general, "generalPage", QStringLiteral("General"));
    SetNames(structure, "structPage", QStringLiteral("Struct"));
    SetNames(m_PartPage, "partPage", QStringLiteral("Part"));
    SetNames(arrangement, "arrangementPage", QStringLiteral("Arrangement"));
    SetNames(scripts, "scriptsPage", QStringLiteral("Scripts"));
    SetNames(m_Output, "outputPage", QStringLiteral("Output"));
    for (Page* page : m_Pages) {
        page->setFixedSize(kPageWidth, kPageHeight);
        m_Stack->addWidget(page);
    }

    // Tabs and m_TabPages grow in step, index for index. Three unique parts give General 0, Struct
    // 1, the parts 2 to 4, Arrangement 5, Scripts 6 and Output 7, where entries 2 to 4 hold the
    // same page.
    m_TabPages.clear();
    m_Tabs->addTab(QStringLiteral("General"));
    m_TabPages.push_back(general);
    m_Tabs->addTab(QStringLiteral("Struct"));
    m_TabPages.push_back(structure);
    for (int i = 0; i < m_PartTabs; ++i) {
        m_Tabs->addTab(QStringLiteral("Part ") + PartLetter(i));
        m_TabPages.push_back(m_PartPage);
    }
    m_Tabs->addTab(QStringLiteral("Arrangement"));
    m_TabPages.push_back(arrangement);
    m_Tabs->addTab(QStringLiteral("Scripts"));
    m_TabPages.push_back(scripts);
    m_Tabs->addTab(QStringLiteral("Output"));
    m_TabPages.push_back(m_Output);
    m_Stack->setCurrentWidget(general);
    m_Rebuilding = false;
}

void MainWindow::DestroyPages()
{
    // Removing tabs changes the current one and emits currentChanged; the flag stops OnTabChanged
    // from storing pages that are on their way out.
    m_Rebuilding = true;
    while (m_Tabs->count() > 0)
        m_Tabs->removeTab(m_Tabs->count() - 1);
    m_TabPages.clear();
    // A page may have asked for the rebuild from one of its own handlers: it goes
    // once control is back in the event loop, never under its own feet.
    for (Page* page : m_Pages) {
        // removeWidget leaves the page a live child of the stack, so it still has to be deleted
        // here.
        m_Stack->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    m_Pages.clear();
    m_PartPage = nullptr;
    // AppendMessage and ClearMessages test this pointer, so a message that arrives before
    // BuildPages has made a new Output page is skipped, not sent to a dying one.
    m_Output = nullptr;
    m_Rebuilding = false;
}

void MainWindow::RebuildPages()
{
    DestroyPages();
    // -1 stands for no part. It is set before the new pages are built, since the old index may not
    // exist in the new song.
    g_CurrentPart = -1;
    BuildPages();
    // Struct exists whatever the song holds, so index 1 is valid. m_Rebuilding is false again by
    // now, so the change passes through OnTabChanged, which also stores the fresh pages.
    m_Tabs->setCurrentIndex(1);
    m_Stack->setCurrentWidget(m_TabPages[1]);
    // New, Load, Re-Randomize and structure changes all come here: the piano roll
    // never keeps the song of a project that is gone.
    RefreshPianoRoll();
}

Page* MainWindow::PageAt(int tab) const
{
    return tab >= 0 && tab < PageCount() ? m_TabPages[static_cast<size_t>(tab)] : nullptr;
}

void MainWindow::OnTabChanged(int index)
{
    // During a rebuild the tabs and m_TabPages do not match, and QTabBar reports -1 once no tab is
    // left.
    if (m_Rebuilding || index < 0 || index >= PageCount())
        return;
    m_Stack->setCurrentWidget(m_TabPages[static_cast<size_t>(index)]);
    // The Part page still stores into the unique part it showed: g_CurrentPart changes after.
    StorePages();
    // With three parts, tabs 2 to 4 are Part tabs, and tab 4 stands for part 4 - 2 = 2. LoadPage
    // is needed on each such change because one page serves them all: going from one part to
    // another leaves the stack's current widget as it was.
    if (index >= 2 && index < 2 + m_PartTabs) {
        g_CurrentPart = index - 2;
        m_PartPage->LoadPage();
    } else {
        g_CurrentPart = -1;
    }
}

void MainWindow::StorePages()
{
    // The list holds the Part page once per Part tab, so its StorePage runs that many times in a
    // row and must bear repeating; with no Part tab it is not called. SongRegenerated walks
    // m_Pages instead and reaches each page once.
    for (Page* page : m_TabPages)
        page->StorePage();
}

bool MainWindow::UpdateSong()
{
    bool updated = false;
    // A false from Run counts as not updated, and the device state is then left as shown.
    if (!LongTask::Run([&updated] { updated = App::Instance().UpdateSong(); }))
        return false;
    m_Playback->ShowDeviceState();
    return updated;
}

void MainWindow::ShowOutputPage()
{
    // BuildPages adds Output last, so its tab is PageCount() - 1 however many parts the song has.
    if (PageCount() > 0)
        m_Tabs->setCurrentIndex(PageCount() - 1);
}

void MainWindow::AppendMessage(MessageKind kind, const QString& line)
{
    if (m_Output)
        m_Output->AppendMessage(kind, line);
}

void MainWindow::ClearMessages()
{
    if (m_Output)
        m_Output->ClearMessages();
}

void MainWindow::ResetPlayControls() { m_Playback->ResetPlayControls(); }

void MainWindow::PlaybackEnded()
{
    // A late report of an earlier song must not reset the controls of one that plays now;
    // during a task the regeneration resets them itself.
    if (LongTask::IsRunning() || App::Instance().IsPlaying())
        return;
    m_Playback->ResetPlayControls();
}

void MainWindow::SongRegenerated()
{
    for (Page* page : m_Pages)
        page->SongRegenerated();
    RefreshPianoRoll();
}

void MainWindow::RefreshPianoRoll()
{
    if (m_PianoRoll)
        m_PianoRoll->ShowCurrentSong();
}

void MainWindow::ShowPianoRoll()
{
    // Created on first use. While m_PianoRoll is set, later calls bring the same window to the
    // front and do not connect its signal a second time.
    if (!m_PianoRoll) {
        m_PianoRoll = new PianoRollWindow(this);
        m_PianoRoll->setObjectName(QStringLiteral("pianoRollWindow"));
        connect(m_PianoRoll, &PianoRollWindow::PlayStopRequested, this, &MainWindow::PlayOrStop);
    }
    m_PianoRoll->ShowCurrentSong();
    m_PianoRoll->show();
    m_PianoRoll->raise();
    m_PianoRoll->activateWindow();
}

void MainWindow::ShowLength(int minutes, int seconds)
{
    const QString text = LengthText(minutes, seconds);
    m_Length->setText(text);
    m_Length->setAccessibleName(text);
}

void MainWindow::SetCaption(const QString& caption) { setWindowTitle(caption); }

void MainWindow::RefreshPlayPanel()
{
    m_Playback->ResetPlayControls();
    const Project* project = App::Instance().CurrentProject();
    const int length = project ? project->LengthSeconds() : 0;
    // A length of 125 seconds is shown as 2 mins 5 sec; with no project both numbers are 0.
    ShowLength(length / 60, length % 60);
}

void MainWindow::ShowPlayPosition(int part, int bar, int beat) { m_Playback->ShowPlayPosition(part, bar, beat); }

void MainWindow::PlayOrStop()
{
    if (LongTask::IsRunning())
        return;
    App& app = App::Instance();
    if (app.IsPlaying()) {
        // Stop: the thread ends, the 16 channels are silenced, then the song is regenerated.
        app.Stop();
        m_Playback->ResetPlayControls();
        UpdateSong();
        return;
    }
    // The order matters: playback starts only after a successful update, and the panel shows the
    // playing state only if the start succeeded too.
    if (UpdateSong() && app.PlayCurrentSong())
        m_Playback->ShowPlaying();
}

void MainWindow::ExportMidi()
{
    if (LongTask::IsRunning())
        return;
    // The song is updated before the export, the same step PlayOrStop takes before playing, so
    // that file and playback agree.
    UpdateSong();
    if (!m_MidiDialog.AskSave(QStringLiteral("Export song to midi file"), FileDialog::kMidiFilter))
        return;
    // A failure the core has not said yet comes back in `error`.
    std::string error;
    if (!App::Instance().ExportMidi(m_MidiDialog.Path().toStdString(), error) && !error.empty())
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", error.c_str());
}

void MainWindow::ExportAudio()
{
    if (LongTask::IsRunning())
        return;
    UpdateSong();
    // The extension chooses the format; a name typed without one becomes a WAV file.
    if (!m_AudioDialog.AskSave(QStringLiteral("Export song to audio file"), AudioExportDialog::FileFilter(),
                               QStringLiteral("wav")))
        return;
    // ExportSong is asked only when there is a current project; without one the chosen name is
    // dropped.
    if (!App::Instance().CurrentProject())
        return;
    // A local object is enough here, because Export renders the whole song before it returns.
    SongExport exports = App::Instance().ExportSong();
    AudioExportDialog::Export(this, exports, m_AudioDialog.Path());
}

void MainWindow::ExportScore()
{
    if (LongTask::IsRunning())
        return;
    UpdateSong();
    // The extension chooses plain or compressed; a name typed without one is plain.
    if (!m_ScoreDialog.AskSave(QStringLiteral("Export score to MusicXML file"),
                               QStringLiteral("MusicXML score (*.musicxml *.xml);;Compressed MusicXML score (*.mxl)"),
                               QStringLiteral("musicxml")))
        return;
    // A failure the core has not said yet (a name of another kind) comes back in `error`.
    std::string error;
    if (!App::Instance().ExportScore(m_ScoreDialog.Path().toStdString(), error) && !error.empty())
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", error.c_str());
}

void MainWindow::OpenProgramFile(const char* relative)
{
    // The name is resolved against the program's folder, not the working directory, so the help
    // opens wherever the program was started from.
    const auto path = ProgramFolder() / relative;
    DesktopFile::Open(QString::fromStdString(path.string()), m_OpenUrl);
}

void MainWindow::ViewMessageLog()
{
    DesktopFile::Open(QString::fromStdString(Log::Instance().Path().string()), m_OpenUrl);
}

void MainWindow::OpenScriptManual() { OpenProgramFile("help/script_reference.html"); }

void MainWindow::OpenScriptFunctions() { OpenProgramFile("help/script_functions.html"); }

void MainWindow::ReRandomizeAll()
{
    if (LongTask::IsRunning() || !MayDiscardProject())
        return;
    App& app = App::Instance();
    app.Stop();
    const Project* old = app.CurrentProject();
    // Both script entries are read out of the old project before SetProject(nullptr); after that
    // call old must not be used any more.
    ScriptEntry* structure = old ? old->m_StructureScript : nullptr;
    ScriptEntry* arrangement = old ? old->m_ArrangementScript : nullptr;
    app.SetProject(nullptr);
    // One seed feeds both draws, so their order matters: the first number goes to the structure
    // and the second to the arrangement.
    RandomSeed(UserRandomValue());
    const int structureSeed = RandomDraw();
    const int arrangementSeed = RandomDraw();
    // The scripts and seeds are captured by copy. No pointer to the new project is kept in this
    // method; BuildPages asks App for the current project.
    LongTask::Run([=] { new Project(structure, structureSeed, arrangement, arrangementSeed, true); });
    RebuildPages();
    // The name stays, so a project with a file now differs from that file; a project
    // never saved holds no edit yet.
    m_Changed = !m_ProjectPath.isEmpty();
}

void MainWindow::NewProject()
{
    if (LongTask::IsRunning() || !MayDiscardProject())
        return;
    // Playback stops before the dialog opens and is not resumed if the user cancels.
    App::Instance().Stop();
    NewProjectDialog dialog(this);
    if (dialog.exec() == 1) {
        // The dialog has already replaced the project, so only the window's own state is left to
        // follow. The empty path makes the next Save ask for a name.
        RebuildPages();
        m_Changed = false;
        m_ProjectPath.clear();
    }
}

void MainWindow::LoadProject()
{
    if (LongTask::IsRunning() || !MayDiscardProject())
        return;
    if (!m_ProjectDialog.AskOpen(QStringLiteral("Open project"), FileDialog::kProjectFilter))
        return;
    // The question about unsaved changes was asked above, and false keeps OpenProjectFile from
    // asking it again.
    OpenProjectFile(m_ProjectDialog.Path(), false);
}

bool MainWindow::OpenProjectFile(const QString& file, bool ask)
{
    if (LongTask::IsRunning() || (ask && !MayDiscardProject()))
        return false;
    App& app = App::Instance();
    app.Stop();
    const std::string path = file.toStdString();
    Project* loaded = nullptr;
    std::string error;
    LongTask::Run([&] { loaded = app.LoadProject(path, error); });
    if (!loaded) {
        // The current project stays: the window always has one. A file that is gone
        // leaves the recent-projects list too.
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", error.c_str());
        if (!QFileInfo::exists(file))
            RecentProjects::Remove(file);
        return false;
    }
    RebuildPages();
    app.SetTitle(path.c_str());
    // Cleared after RebuildPages, not before: the rebuild stores the fresh pages through
    // OnTabChanged, and storing may mark the project as changed, which is what MayDiscardProject
    // relies on.
    m_Changed = false;
    m_ProjectPath = file;
    RecentProjects::Add(file);
    return true;
}

bool MainWindow::SaveProject()
{
    if (LongTask::IsRunning())
        return false;
    // A project without a file turns Save into Save As, and cancelling that dialog makes the
    // answer false.
    if (m_ProjectPath.isEmpty())
        return SaveProjectAs();
    return SaveTo(m_ProjectPath);
}

bool MainWindow::SaveProjectAs()
{
    if (LongTask::IsRunning())
        return false;
    if (!m_ProjectDialog.AskSave(QStringLiteral("Save project"), FileDialog::kProjectFilter))
        return false;
    return SaveTo(m_ProjectDialog.Path());
}

bool MainWindow::SaveTo(const QString& file)
{
    App& app = App::Instance();
    if (!app.CurrentProject())
        return false;
    // The pages store their fields first (through the front end), then the file is written.
    const std::string path = file.toStdString();
    std::string error;
    if (!app.SaveProject(path, error)) {
        ShowMessage(nullptr, MB_OK | MB_ICONERROR, "Error", "%s", error.c_str());
        return false;
    }
    // Title, path and m_Changed move on only after the write succeeded, so a failed Save As leaves
    // the next Save pointing at the old file.
    app.SetTitle(path.c_str());
    m_Changed = false;
    m_ProjectPath = file;
    RecentProjects::Add(file);
    return true;
}

bool MainWindow::MayDiscardProject()
{
    // True tells the caller to go ahead and drop the project. With asking switched off, or with no
    // project, no question is shown.
    if (!m_AskToSave || !App::Instance().CurrentProject())
        return true;
    // Fields typed into but not yet stored are edits too.
    StorePages();
    if (!m_Changed)
        return true;
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("saveChangesBox"));
    box.setWindowTitle(QStringLiteral("Kantrix: Confirmation"));
    box.setAccessibleName(box.windowTitle());
    box.setIcon(QMessageBox::Question);
    box.setText(QStringLiteral("Save changes to %1?").arg(QString::fromStdString(App::Instance().ProjectName())));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    // Save permits the discard only if the file was written. A failed write or a cancelled Save As
    // gives false, and the calling command stops with the project intact.
    case QMessageBox::Save: return SaveProject();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

// close sends a close event, so the menu command passes the same checks in closeEvent as the
// window's own close button.
void MainWindow::Exit() { close(); }

void MainWindow::About()
{
    ShowMessage(nullptr, MB_OK | MB_ICONINFORMATION, "Kantrix: About",
                "Kantrix System v1.0 ALPHA\n\nComposes tonal music by algorithm from a pipeline of stage scripts.");
}

namespace {

// The one local .ktr file a drag carries, or "".
QString DroppedProject(const QMimeData* data)
{
    // Two files at once, a web address or another file type give an empty string. The ending is
    // compared without regard to case, so SONG.KTR is taken.
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    return path.endsWith(QLatin1String(".ktr"), Qt::CaseInsensitive) ? path : QString();
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here brings no drop event later.
    if (!DroppedProject(event->mimeData()).isEmpty() && !LongTask::IsRunning())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // The path is worked out again, as the two handlers share no state, and is copied into the
    // queued call because the event is gone by then. OpenProjectFile checks for a running task
    // itself, since one may have started meanwhile.
    const QString path = DroppedProject(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end: the question and the load come after.
    QMetaObject::invokeMethod(
        this, [this, path] { OpenProjectFile(path); }, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Unsaved work is asked about first; Cancel (or a Save that did not save) keeps
    // the window and the project. Playback ends before the window goes.
    if (LongTask::IsRunning() || !MayDiscardProject()) {
        event->ignore();
        return;
    }
    // Run calls Stop too, which covers leaving the main loop without this event.
    App::Instance().Stop();
    event->accept();
}
