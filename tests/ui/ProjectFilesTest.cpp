// Files as users expect them: `kantrix FILE.ktr` opens that project, the File
// menu keeps the last eight projects, a dropped .ktr file loads (after the
// unsaved-work question), and the keyboard shortcuts reach their commands.
#include "UiTestSupport.h"

#include "model/Song.h"
#include "support/TestSupport.h"
#include "ui/pages/Page.h"
#include "ui/shared/FileDialog.h"
#include "ui/window/CommandLineProject.h"
#include "ui/window/RecentProjects.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace ui_test;

namespace {

class ProjectFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The recent projects go to a folder of the test's own.
        static testing_support::TempDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settings.Path().string()));
    }
    void SetUp() override { QSettings(QStringLiteral("Kantrix"), QStringLiteral("Kantrix")).clear(); }

    // The current project as a new one of `structure`, saved to `name` in the program folder.
    static QString SavedProject(const std::string& name, const std::string& structure)
    {
        NewProject(structure);
        const auto path = ProgramFolder() / name;
        std::string error;
        EXPECT_TRUE(App::Instance().CurrentProject()->Save(path.string(), error)) << error;
        return QString::fromStdString(path.string());
    }
};

int UniqueParts() { return static_cast<int>(App::Instance().CurrentProject()->m_Song->m_UniqueParts.size()); }

bool LogHasSince(size_t from, const std::string& line)
{
    const auto lines = LogLines();
    return std::find(lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end(), line) != lines.end();
}

// Shortcuts go to the active window; a closed dialog leaves none active offscreen.
void Press(Window& w, QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    QTest::keyClick(target, key, modifiers);
}

}  // namespace

TEST_F(ProjectFiles, TheCommandLineNamesTheProjectToOpen)
{
    struct Case {
        QStringList arguments;
        QString path;
    };
    const Case cases[] = {
        {{"kantrix"}, ""},
        {{"kantrix", "song.ktr"}, "song.ktr"},
        {{"kantrix", "--verbose", "folder/song.ktr", "other.ktr"}, "folder/song.ktr"},
        {{"kantrix", "--", "-dashed.ktr"}, "-dashed.ktr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineProject::PathFrom(c.arguments), c.path) << c.arguments.join(' ').toStdString();
}

TEST_F(ProjectFiles, ACommandLineProjectOpensTheWindowOnItAndABadFileIsSaid)
{
    const QString file = SavedProject("command-line.ktr", "two parts");
    NewProject("three parts");
    Project* other = App::Instance().CurrentProject();

    // Relative to where the program started: the project is named by its absolute path.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(ProgramFolder().string()));
    const bool opened = CommandLineProject::Open(QStringLiteral("command-line.ktr"));
    QDir::setCurrent(cwd);
    ASSERT_TRUE(opened);
    EXPECT_NE(App::Instance().CurrentProject(), other);
    EXPECT_EQ(UniqueParts(), 2);

    Window w = MakeMainWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kantrix v1.0 - ") + file);
    EXPECT_EQ(w->ProjectPath(), file);
    EXPECT_EQ(w->Tabs()->count(), 7) << "General, Struct, Part A, Part B, Arrangement, Scripts, Output";
    EXPECT_EQ(RecentProjects::List(), QStringList{file});
    w.window->SetAskToSave(false);
    w.window.reset();

    // A file that is not a project: the error is said, the project stays, Open answers false.
    const auto bad = ProgramFolder() / "not-a-project.ktr";
    testing_support::WriteFile(bad, "this is no project");
    Project* kept = App::Instance().CurrentProject();
    QString caption;
    OnNextMessageBox([&](QMessageBox* box) {
        caption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_FALSE(CommandLineProject::Open(QString::fromStdString(bad.string())));
    EXPECT_EQ(caption, QStringLiteral("Error"));
    EXPECT_EQ(App::Instance().CurrentProject(), kept);
    EXPECT_FALSE(CommandLineProject::Open(QString()));
}

TEST_F(ProjectFiles, RecentProjectsKeepTheLastEightNewestFirstAndOpenThem)
{
    QStringList files;
    for (int i = 0; i < 10; ++i)
        files << SavedProject("recent-" + std::to_string(i) + ".ktr", i % 2 ? "two parts" : "three parts");
    Window w = MakeMainWindow();
    for (const QString& file : files)
        ASSERT_TRUE(w->OpenProjectFile(file));
    ASSERT_TRUE(w->OpenProjectFile(files[3])) << "opened again, it comes first once";

    QStringList expected{files[3], files[9], files[8], files[7], files[6], files[5], files[4], files[2]};
    EXPECT_EQ(RecentProjects::List(), expected);
    w->RebuildRecentMenu();
    const QList<QAction*> entries = w->RecentMenu()->actions();
    ASSERT_EQ(entries.size(), 8);
    EXPECT_EQ(entries[0]->data().toString(), files[3]);
    EXPECT_TRUE(entries[0]->text().startsWith(QStringLiteral("&1 ")));

    // An entry loads its project.
    entries[1]->trigger();
    EXPECT_EQ(w->ProjectPath(), files[9]);
    EXPECT_EQ(UniqueParts(), 2);
    EXPECT_EQ(RecentProjects::List().first(), files[9]);

    // A file that has gone is said and leaves the list; the project stays.
    std::filesystem::remove(files[8].toStdString());
    Project* kept = App::Instance().CurrentProject();
    QString caption;
    OnNextMessageBox([&](QMessageBox* box) {
        caption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_FALSE(w->OpenProjectFile(files[8]));
    EXPECT_EQ(caption, QStringLiteral("Error"));
    EXPECT_EQ(App::Instance().CurrentProject(), kept);
    EXPECT_FALSE(RecentProjects::List().contains(files[8]));
}

TEST_F(ProjectFiles, ADroppedProjectLoadsAfterTheUnsavedWorkQuestion)
{
    const QString file = SavedProject("dropped.ktr", "two parts");
    NewProject("three parts");
    Window w = MakeMainWindow();
    Find<QLineEdit>(w->PageAt(0), "titleEdit")->setText(QStringLiteral("Edited"));
    w->StorePages();
    Project* edited = App::Instance().CurrentProject();

    auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.window.get(), &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.window.get(), &dropped);
        }
        return accepted;
    };

    // Not a project file: not taken.
    EXPECT_FALSE(drop(QString::fromStdString((ProgramFolder() / "song.mid").string())));

    // Cancel to the question: the edited project stays.
    int questions = 0;
    OnNextMessageBox([&](QMessageBox* box) {
        ++questions;
        box->button(QMessageBox::Cancel)->click();
    });
    ASSERT_TRUE(drop(file));
    WaitFor([&] { return questions == 1; });
    QApplication::processEvents();
    EXPECT_EQ(App::Instance().CurrentProject(), edited);

    OnNextMessageBox([&](QMessageBox* box) {
        ++questions;
        box->button(QMessageBox::Discard)->click();
    });
    ASSERT_TRUE(drop(file));
    EXPECT_TRUE(WaitFor([&] { return w->ProjectPath() == file; }));
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(UniqueParts(), 2);
}

TEST_F(ProjectFiles, ShortcutsReachTheirCommands)
{
    NewProject();
    Window w = MakeMainWindow();
    struct Case {
        QKeyCombination keys;
        const char* dialogTitle;
    };
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_O, "Open project"},
        {Qt::CTRL | Qt::Key_S, "Save project"},  // never saved: Save asks for the file
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, "Save project"},
        {Qt::CTRL | Qt::Key_E, "Export song to midi file"},
    };
    for (const Case& c : cases) {
        QString title;
        OnNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            static_cast<QDialog*>(dialog)->reject();
        });
        Press(w, w.window.get(), c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(title, QString::fromLatin1(c.dialogTitle)) << c.dialogTitle;
    }

    bool newProjectDialog = false;
    OnNextModal([&](QWidget* dialog) {
        if (auto* cancel = Find<QPushButton>(dialog, "cancelButton")) {
            newProjectDialog = true;
            cancel->click();
        }
    });
    Press(w, w.window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(newProjectDialog);

    const size_t before = LogLines().size();
    Press(w, w.window.get(), Qt::Key_F5);
    EXPECT_TRUE(LogHasSince(before, "UPDATING SONG..."));

    // Space plays and stops, but types a space into a text field that has the focus.
    Find<QPushButton>(w.window.get(), "updateButton")->setFocus();
    Press(w, w.window.get(), Qt::Key_Space);
    EXPECT_TRUE(App::Instance().IsPlaying());
    Press(w, w.window.get(), Qt::Key_Space);
    EXPECT_FALSE(App::Instance().IsPlaying());
    auto* title = Find<QLineEdit>(w->PageAt(0), "titleEdit");
    w->Tabs()->setCurrentIndex(0);
    title->setFocus();
    title->setText(QStringLiteral("A"));
    Press(w, title, Qt::Key_Space);
    EXPECT_FALSE(App::Instance().IsPlaying());
    EXPECT_EQ(title->text(), QStringLiteral("A "));

    title->setText(QStringLiteral("Random Song"));
    w->StorePages();
    Press(w, w.window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
}

// The file dialogs opened in the program folder, among the executables and scripts.
// They open in the folder of the last file chosen, else the user's music folder, else
// home; the folder is remembered for the next run.
TEST_F(ProjectFiles, FileDialogsOpenInTheLastFolderUsedElseMusicOrHome)
{
    NewProject("two parts");
    Window w = MakeMainWindow();
    w.window->SetAskToSave(false);
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    const QString first = QFileInfo(music).isDir() ? music : QDir::homePath();
    const QString program = QString::fromStdString(ProgramFolder().string());

    testing_support::TempDir songs;
    const auto target = songs / "first song.ktr";
    QStringList opened;
    OnNextModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        opened << files->directory().absolutePath();
        ChooseFile(dialog, QString::fromStdString(target.string()));
    });
    ASSERT_TRUE(w->SaveProjectAs());
    EXPECT_EQ(opened.value(0), QDir(first).absolutePath());
    EXPECT_NE(opened.value(0), QDir(program).absolutePath());

    // Any other dialog, of this window or one made later, starts where that file went.
    for (int i = 0; i < 2; ++i) {
        OnNextModal([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            opened << files->directory().absolutePath();
            files->reject();
        });
        if (i == 0) {
            w->ExportMidi();
        } else {
            FileDialog later(nullptr);
            later.AskOpen(QStringLiteral("Open project"), FileDialog::kProjectFilter);
        }
    }
    EXPECT_EQ(opened.mid(1), (QStringList{QString::fromStdString(songs.Path().string()),
                                          QString::fromStdString(songs.Path().string())}));

    // A remembered folder that is gone falls back to the first choice again.
    FileDialog::RememberFolder(QString::fromStdString((songs / "gone").string()));
    EXPECT_EQ(QDir(FileDialog::StartFolder()).absolutePath(), QDir(first).absolutePath());
}
