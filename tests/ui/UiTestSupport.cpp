/*
 * Builds one App per process on a temporary copy of the fixture scripts and gives tests the means
 * to drive it without a user. The other helpers lean on TestApp(), which sets up the folder, log,
 * scripts and recording backend on first use. The modal helpers are timers that fire inside a
 * dialog's own event loop, so they must be armed before the call that opens the dialog. The script
 * helpers change files in the temporary copy and leave the fixtures untouched.
 */
#include "UiTestSupport.h"

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "model/AppContext.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <sstream>

namespace ui_test {

namespace {

// Not owned: App receives the backend in ResetRecorder(). Null until the first TestApp() call.
RecordingBackend* g_Recorder = nullptr;

std::filesystem::path FixtureScripts() { return std::filesystem::path(KANTRIX_FIXTURES) / "ui" / "scripts"; }

}  // namespace

const std::filesystem::path& ProgramFolder()
{
    // Lives until exit, after App (constructed later) has written its last lines.
    static testing_support::TempDir folder;
    return folder.Path();
}

App& TestApp()
{
    // The initializer runs once per process. The folder is filled and made the program folder
    // before the log is reopened and the scripts are loaded, so that both use the temporary copy.
    static App* app = [] {
        const auto& folder = ProgramFolder();
        std::filesystem::copy(FixtureScripts(), folder / "scripts", std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder / "help");
        for (const char* name : {"script_reference.html", "script_functions.html"})
            std::ofstream(folder / "help" / name) << "<html></html>\n";
        SetProgramFolder(folder);
        Log::Instance().Reopen();
        App& instance = App::Instance();
        instance.LoadScripts();
        return &instance;
    }();
    // ResetRecorder() goes through App::Instance(): calling TestApp() from there would recurse
    // without end while g_Recorder is still null.
    if (!g_Recorder)
        ResetRecorder();
    SetCurrentCatalogue(&app->Scripts());
    return *app;
}

RecordingBackend& Recorder()
{
    TestApp();
    return *g_Recorder;
}

RecordingBackend& ResetRecorder()
{
    auto backend = std::make_unique<RecordingBackend>(4096);
    // Taken before the move below, which leaves `backend` null.
    RecordingBackend* recorder = backend.get();
    std::string error;
    App::Instance().SelectMidiDevice(0, std::move(backend), error);
    g_Recorder = recorder;
    return *recorder;
}

std::vector<std::string> LogLines()
{
    // Reads the file afresh on each call; a file that can not be opened gives an empty list.
    std::vector<std::string> lines;
    std::ifstream in(ProgramFolder() / "log.txt");
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

ScriptEntry* Script(int category, const std::string& name)
{
    ScriptEntry* entry = TestApp().Scripts().FindScript(category, name);
    // Whatever FindScript() answers, only an exact name counts, so a misspelled name gives null
    // and not another script.
    return entry && entry->m_Name == name ? entry : nullptr;
}

Project* NewProject(const std::string& structure, int structureSeed, const std::string& arrangement,
                    int arrangementSeed)
{
    App& app = TestApp();
    // Playback ends before the project under it is replaced.
    app.Stop();
    new Project(Script(0, structure), structureSeed, Script(6, arrangement), arrangementSeed, true);
    // The unsaved-work question quotes this title, and UnsavedWorkTest compares the whole
    // sentence.
    app.SetTitle("unsaved new project");
    return app.CurrentProject();
}

Window::~Window()
{
    // A moved-from Window holds neither pointer and must not stop the playback its successor may
    // be using.
    if (!window && !frontEnd)
        return;
    if (window) {
        // The teardown has no user to answer the unsaved-work question.
        window->SetAskToSave(false);
        window->close();
    }
    // The window was built on a reference to the front end, so it goes first and the front end
    // last.
    window.reset();
    TestApp().Stop();
    frontEnd.reset();
}

Window MakeMainWindow()
{
    TestApp();
    // A project the test has already made is kept.
    if (!App::Instance().CurrentProject())
        NewProject();
    Window w;
    w.frontEnd = std::make_unique<QtFrontEnd>();
    w.window = std::make_unique<MainWindow>(*w.frontEnd);
    w.openedUrls = std::make_shared<QStringList>();
    // The lambda shares the list itself; a reference to `w` would dangle once the Window is moved
    // out of here.
    auto urls = w.openedUrls;
    w.window->m_OpenUrl = [urls](const QUrl& url) {
        urls->push_back(url.toLocalFile());
        return true;
    };
    w.window->Tabs()->setCurrentIndex(0);
    w.window->show();
    w.window->RefreshPlayPanel();
    QApplication::processEvents();
    return w;
}

void OnNextModal(std::function<void(QWidget*)> answer, int timeoutMs, QWidget* except)
{
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // Becomes null if the widget is deleted meanwhile, so a stale address is never compared.
    QPointer<QWidget> skip(except);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, started, timeoutMs, skip] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != skip.data() && modal->isVisible()) {
            // Stopped before answering, because the answer may open another dialog whose event
            // loop would fire this timer again. deleteLater() is needed since the timer is still
            // emitting its signal.
            timer->stop();
            timer->deleteLater();
            answer(modal);
            return;
        }
        // Gives up silently: the answer is then never called, so a test that needs it must record
        // that it ran.
        if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

void OnNextMessageBox(std::function<void(QMessageBox*)> answer, int timeoutMs)
{
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, answer, started, timeoutMs] {
        // The cast gives null for other dialogs and for no dialog at all, and polling simply
        // continues.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(box);
            return;
        }
        if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

void ChooseFile(QWidget* fileDialog, const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(fileDialog);
    if (!dialog)
        return;
    QPointer<QFileDialog> guard(dialog);
    auto attempts = std::make_shared<int>(0);
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, guard, path, attempts] {
        // A dialog that has closed ends the retries; otherwise they stop after 200 tries at 20 ms,
        // about 4 seconds.
        if (!guard || !guard->isVisible() || ++*attempts > 200) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        guard->selectFile(path);
        if (auto* name = guard->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        // accept() is protected in QFileDialog but public in QDialog; the virtual call still runs
        // the file dialog's version.
        static_cast<QDialog*>(guard.data())->accept();
    });
    timer->start(20);
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // One last check, so a condition met during the final round of events still counts.
        if (clock.elapsed() > timeoutMs)
            return condition();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

namespace {

void WriteLater(const std::filesystem::path& path, const std::string& text)
{
    std::error_code ec;
    const auto before = std::filesystem::last_write_time(path, ec);
    {
        // The inner block closes the stream first; a later flush would overwrite the time set
        // below.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // A write within the same clock tick would look unchanged.
    if (!ec)
        std::filesystem::last_write_time(path, before + std::chrono::seconds(2), ec);
}

}  // namespace

void RewriteScript(const std::string& category, const std::string& file, const std::string& text)
{
    WriteLater(ProgramFolder() / "scripts" / category / file, text);
}

void RestoreScript(const std::string& category, const std::string& file)
{
    std::ifstream in(FixtureScripts() / category / file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Written like an edit, not copied, so the time moves on again: T, then T+2 s after a rewrite,
    // T+4 s after the restore.
    WriteLater(ProgramFolder() / "scripts" / category / file, text.str());
}

}  // namespace ui_test
