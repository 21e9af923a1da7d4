// The General page: its log line, and texts stored as typed up to 4999
// characters, a field left alone keeping the project's text exactly.
#include "PageTestSupport.h"

#include "ui/pages/GeneralPage.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ui_test;
using namespace page_test;

namespace {
// Needs a current project, so each test calls NewProject before using it.
Project& Current() { return *App::Instance().CurrentProject(); }
}  // namespace

TEST(GeneralPage, LoadsLogsAndStoresTheTextsCutAt4999Characters)
{
    NewProject();
    // Set before the window is built, because the page takes its texts and writes its log line
    // while the window is being made.
    Current().m_Title = "Evening Song";
    Window w = MakeMainWindow();
    const auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "General INIT: Evening Song"), lines.end());

    GeneralPage* page = PageOf<GeneralPage>(w);
    auto* title = Find<QLineEdit>(page, "titleEdit");
    auto* author = Find<QLineEdit>(page, "authorEdit");
    auto* notes = Find<QPlainTextEdit>(page, "notesEdit");
    EXPECT_EQ(title->text(), QStringLiteral("Evening Song"));
    EXPECT_EQ(author->text(), QStringLiteral("Enter author here"));

    // Both long texts exceed the limit, so the store has to cut each of them to 4999 characters.
    author->setText(QString(6000, QLatin1Char('a')));
    notes->setPlainText(QStringLiteral("first line\nsecond line\n") + QString(6000, QLatin1Char('n')));
    page->StorePage();
    EXPECT_EQ(Current().m_Title, "Evening Song");
    EXPECT_EQ(Current().m_Author, std::string(4999, 'a'));
    // Stops the test on a wrong size before substr is used. The two typed lines with their line
    // ends take 10 + 1 + 11 + 1 = 23 characters, leaving 4976 of the filler.
    ASSERT_EQ(Current().m_Notes.size(), 4999u);
    EXPECT_EQ(Current().m_Notes.substr(0, 23), "first line\nsecond line\n") << "notes keep their lines";

    notes->setPlainText(QStringLiteral("short"));
    // No StorePage call this time: leaving the General tab must store the text by itself.
    w->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(Current().m_Notes, "short") << "a tab switch stores the page";
}

TEST(GeneralPage, AnUntouchedFieldKeepsTheProjectsTextExactly)
{
    NewProject();
    // Reading the text back from the widget would turn "\r\n" into "\n", 15 characters instead of
    // 16, so the page must not write back a field nobody edited.
    Current().m_Notes = "kept\r\nas written";  // a field shows the line end its own way
    Window w = MakeMainWindow();
    GeneralPage* page = PageOf<GeneralPage>(w);
    // Editing the title gives the store something to write, so the notes are shown to survive a
    // store that did change the project.
    Find<QLineEdit>(page, "titleEdit")->setText(QStringLiteral("New title"));
    page->StorePage();
    EXPECT_EQ(Current().m_Title, "New title");
    EXPECT_EQ(Current().m_Notes, "kept\r\nas written");
}
