// View message log, the Help documents and "Edit this script" say what failed
// and where the file is when nothing on the desktop opens it; before, the
// click had no visible effect (a line in the log at most).
#include "PageTestSupport.h"

#include "base/Log.h"
#include "catalogue/ScriptCategory.h"
#include "support/TestSupport.h"
#include "ui/pages/ScriptEditor.h"
#include "ui/pages/ScriptsPage.h"
#include "ui/shared/DesktopFile.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

using namespace ui_test;
using namespace page_test;

namespace {

// A program search path holding only a stand-in "xdg-open" that writes `report` to its
// error output and ends with `code` (no editor either), for the life of the object.
class FakeDesktop {
public:
    FakeDesktop(int code, const std::string& report) : m_Path(qgetenv("PATH"))
    {
        const auto program = m_Dir / "xdg-open";
        std::ofstream(program) << "#!/bin/sh\necho '" << report << "' >&2\nexit " << code << "\n";
        ::chmod(program.c_str(), 0755);
        qputenv("PATH", QByteArray::fromStdString(m_Dir.Path().string()));
    }
    ~FakeDesktop() { qputenv("PATH", m_Path); }

private:
    testing_support::TempDir m_Dir;
    QByteArray m_Path;
};

QString Expected(const std::filesystem::path& file, const QString& why)
{
    return QStringLiteral("Can not open %1: %2.\n\nThe file is %3")
        .arg(QString::fromStdString(file.filename().string()), why, QString::fromStdString(file.string()));
}

}  // namespace

TEST(DesktopFile, NoHandlerForTheLogOrTheHelpSaysWhichFileAndWhere)
{
    NewProject();
    Window w = MakeMainWindow();
    w->m_OpenUrl = [](const QUrl&) { return false; };  // a desktop with no program for them
    auto boxes = std::make_shared<std::vector<Box>>();
    AnswerBoxes({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok}, boxes);
    Find<QPushButton>(w.window.get(), "viewLogButton")->click();
    w->OpenScriptManual();
    w->OpenScriptFunctions();
    const QString why = QStringLiteral("no program on this desktop opens it");
    ASSERT_EQ(boxes->size(), 3u);
    EXPECT_EQ((*boxes)[0].caption, QStringLiteral("Error"));
    EXPECT_EQ((*boxes)[0].text, Expected(Log::Instance().Path(), why));
    EXPECT_EQ((*boxes)[1].text, Expected(ProgramFolder() / "help" / "script_reference.html", why));
    EXPECT_EQ((*boxes)[2].text, Expected(ProgramFolder() / "help" / "script_functions.html", why));
}

TEST(DesktopFile, TheDesktopOpenersReportOfNoProgramReachesTheUser)
{
    NewProject();
    Window w = MakeMainWindow();
    w->m_OpenUrl = &DesktopFile::OpenWithDesktop;  // the window's own opener
    FakeDesktop desktop(3, "xdg-open: no method available for opening the file");
    auto boxes = std::make_shared<std::vector<Box>>();
    AnswerBoxes({QMessageBox::Ok, QMessageBox::Ok}, boxes);
    w->OpenScriptManual();
    ASSERT_TRUE(WaitFor([&] { return boxes->size() == 1; }));
    EXPECT_EQ((*boxes)[0].text, Expected(ProgramFolder() / "help" / "script_reference.html",
                                         QStringLiteral("xdg-open: no method available for opening the file")));

    // "Edit this script" with no editor installed goes to the desktop as well.
    const auto* walk = Script(Melody, "walk");
    ScriptEditor::Open(QString::fromStdString(walk->m_Path));
    ASSERT_TRUE(WaitFor([&] { return boxes->size() == 2; }));
    EXPECT_EQ((*boxes)[1].text, Expected(walk->m_Path, QStringLiteral("xdg-open: no method available for opening "
                                                                      "the file")));
}

TEST(DesktopFile, AFileTheDesktopOpensShowsNoMessage)
{
    NewProject();
    Window w = MakeMainWindow();
    w->m_OpenUrl = &DesktopFile::OpenWithDesktop;
    FakeDesktop desktop(0, "");
    auto boxes = std::make_shared<std::vector<Box>>();
    AnswerBoxes({QMessageBox::Ok}, boxes);
    Find<QPushButton>(w.window.get(), "viewLogButton")->click();
    const auto* walk = Script(Melody, "walk");
    ScriptEditor::Open(QString::fromStdString(walk->m_Path));
    EXPECT_FALSE(WaitFor([&] { return !boxes->empty(); }, 1500));
}
