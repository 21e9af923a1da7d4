#pragma once
// Shared helpers of the GUI tests (offscreen Qt, the fixture scripts of
// tests/fixtures/ui/scripts and a recording MIDI backend in place of the
// synthesizer).
//
// - TestApp(): the application object on a program folder of the tests' own
//   (a copy of the fixture scripts, loaded once per process), playing into a
//   RecordingBackend (Recorder()).
// - NewProject(): replaces the current project by a new one of fixture scripts.
// - MakeMainWindow(): a shown main window on the current project, with the
//   Qt front end attached; the desktop opener records instead of opening.
// - OnNextModal(): answers the next modal dialog (file dialog, message box,
//   new project dialog) from inside its own event loop.
// - WaitFor(): processes events until a condition holds.
#include "app/App.h"
#include "output/RecordingBackend.h"
#include "pipeline/Project.h"
#include "ui/window/MainWindow.h"
#include "ui/window/QtFrontEnd.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMessageBox;
class QWidget;

namespace ui_test {

// The fixture program folder (scripts/ and log.txt); lives until process exit.
const std::filesystem::path& ProgramFolder();
// The application object on that folder, its scripts loaded, device 0 a RecordingBackend.
App& TestApp();
// The backend App plays into (valid until a test selects another device).
RecordingBackend& Recorder();
// Puts a fresh RecordingBackend in as device 0 (after a test chose another device).
RecordingBackend& ResetRecorder();
// The log lines written since the process's log was opened in the program folder.
std::vector<std::string> LogLines();
// The catalogue entry of that name (exact), or null.
ScriptEntry* Script(int category, const std::string& name);

// The current project after replacing it by a new one. Defaults: three unique parts, duo.
Project* NewProject(const std::string& structure = "three parts", int structureSeed = 1,
                    const std::string& arrangement = "duo", int arrangementSeed = 2);

// A main window on the current project: QtFrontEnd attached, window shown; the
// window's URL opener appends to OpenedUrls() instead of starting a program.
struct Window {
    std::unique_ptr<QtFrontEnd> frontEnd;
    std::unique_ptr<MainWindow> window;
    std::shared_ptr<QStringList> openedUrls;
    MainWindow* operator->() const { return window.get(); }
    Window() = default;
    Window(Window&&) = default;
    Window& operator=(Window&&) = default;
    ~Window();
};
Window MakeMainWindow();

// Calls `answer` with the next modal widget that is not `except` (checked every 10 ms,
// for at most `timeoutMs`). The answer runs inside that widget's own event loop.
void OnNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 5000, QWidget* except = nullptr);
// The same for the next message box only (other modal dialogs in between are left alone).
void OnNextMessageBox(std::function<void(QMessageBox*)> answer, int timeoutMs = 5000);
// Chooses `path` in a file dialog and presses its accept button (again, while the
// dialog's directory model is still loading and it stays open).
void ChooseFile(QWidget* fileDialog, const QString& path);
// Processes events until `condition` holds or `timeoutMs` passed; answers the condition.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

// A widget found by object name under `root`, cast to T (null when missing).
template <typename T>
T* Find(QWidget* root, const char* objectName);

// Writes `text` into a fixture script of the program folder and makes its
// last-write time later than before, so the next update rebuilds it.
void RewriteScript(const std::string& category, const std::string& file, const std::string& text);
// Restores a fixture script from tests/fixtures/ui/scripts (later last-write time).
void RestoreScript(const std::string& category, const std::string& file);

}  // namespace ui_test

#include <QWidget>

template <typename T>
T* ui_test::Find(QWidget* root, const char* objectName)
{
    return root ? root->findChild<T*>(QString::fromLatin1(objectName)) : nullptr;
}
