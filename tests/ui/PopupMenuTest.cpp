// The popup menu: entries shown in the reverse order of adding (or as added),
// answers counted from the first entry added, a dismissal answered negatively,
// both through the real menu and through the chooser the page tests use; the
// current value checked; a menu too long for the screen as a short list that
// scrolls, with a field to type the entry's name into.
#include "PageTestSupport.h"

#include "ui/shared/ListChooser.h"
#include "ui/shared/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace page_test;

namespace {

// Adds "first", a separator, "second", "third": the menu reads third, second, -, first.
void Fill(PopupMenu& menu)
{
    menu.AddEntry(QStringLiteral("first"));
    menu.AddSeparator();
    menu.AddEntry(QStringLiteral("second"));
    menu.AddEntry(QStringLiteral("third"));
}

// Triggers `text` in the menu that opens next (or closes it when `text` is empty).
void PickInOpenMenu(const QString& text)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions())
            if (!text.isEmpty() && action->text() == text) {
                // As the user chooses by keyboard: the entry under the cursor, then Enter.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    timer->start(10);
}

}  // namespace

TEST(PopupMenu, EntriesReadInReverseAndAnswerFromTheFirstAdded)
{
    PopupMenu menu;
    Fill(menu);
    EXPECT_EQ(menu.Shown(), (QStringList{"third", "second", "", "first"}));

    struct Case {
        const char* choice;
        int answer;
    };
    for (const Case& c : {Case{"first", 1}, Case{"second", 2}, Case{"third", 3}, Case{"", PopupMenu::kDismissed},
                          Case{"no such entry", PopupMenu::kDismissed}}) {
        MenuChoices choices({QString::fromLatin1(c.choice)});
        EXPECT_EQ(menu.Track(nullptr), c.answer) << c.choice;
    }
    EXPECT_EQ(PopupMenu::kDismissed, 0 - 1999);
}

TEST(PopupMenu, TheRealMenuAnswersTheSame)
{
    ui_test::TestApp();
    PopupMenu menu;
    Fill(menu);
    PickInOpenMenu(QStringLiteral("second"));
    EXPECT_EQ(menu.Track(nullptr, 40, 40), 2);
    PickInOpenMenu(QString());
    EXPECT_LT(menu.Track(nullptr), 0) << "closed without a choice";
}

TEST(PopupMenu, AsAddedItListsTopToBottomAndChecksTheCurrentValue)
{
    ui_test::TestApp();
    PopupMenu menu(PopupMenu::Order::AsAdded);
    menu.AddEntry(QStringLiteral("C"));
    menu.AddEntry(QStringLiteral("C#"), true);
    menu.AddSeparator();
    menu.AddEntry(QStringLiteral("D"));
    EXPECT_EQ(menu.Shown(), (QStringList{"C", "C#", "", "D"}));
    EXPECT_EQ(menu.Checked(), QStringLiteral("C#"));
    EXPECT_FALSE(menu.IsLong());
    PickInOpenMenu(QStringLiteral("D"));
    EXPECT_EQ(menu.Track(nullptr, 40, 40), 3);
    // The real menu shows the check.
    auto* timer = new QTimer;
    bool checked = false;
    QObject::connect(timer, &QTimer::timeout, [timer, &checked] {
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!open)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : open->actions())
            if (action->text() == QStringLiteral("C#"))
                checked = action->isCheckable() && action->isChecked();
        QTest::keyClick(open, Qt::Key_Escape);
    });
    timer->start(10);
    EXPECT_EQ(menu.Track(nullptr, 40, 40), PopupMenu::kDismissed);
    EXPECT_TRUE(checked);
}

// The unique part cell of a song of 10,000 unique parts: 10,000 "Set to ..." entries
// covered the whole screen in columns.
TEST(PopupMenu, ALongMenuIsAShortScrollingListWithAFieldToTypeTheName)
{
    ui_test::TestApp();
    QStringList entries;
    for (int i = 0; i < 10000; ++i)
        entries << QStringLiteral("Set to %1").arg(QString::fromStdString(std::to_string(i)));
    PopupMenu menu(PopupMenu::Order::AsAdded);
    for (int i = 0; i < entries.size(); ++i)
        menu.AddEntry(entries[i], i == 5000);
    EXPECT_TRUE(menu.IsLong());

    ListChooser list(entries, 5000);
    list.show();
    QApplication::processEvents();
    EXPECT_LE(list.height(), 400) << "a few rows, not the screen";
    EXPECT_GT(list.List()->verticalScrollBar()->maximum(), 0) << "it scrolls";
    EXPECT_EQ(list.Selected(), 5000) << "the current value is selected";
    EXPECT_TRUE(list.List()->viewport()->rect().intersects(list.List()->visualRect(list.List()->currentIndex())))
        << "and in view";
    list.hide();

    // Typing the name and Enter take its entry; through Track the answer is its number.
    QTimer::singleShot(50, [] {
        auto* open = qobject_cast<ListChooser*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr);
        QTest::keyClicks(open->Field(), QStringLiteral("77"));
        EXPECT_EQ(open->Selected(), 77) << "the entry whose last word is the typed text";
        QTest::keyClick(open->Field(), Qt::Key_Down);
        QTest::keyClick(open->Field(), Qt::Key_Up);
        QTest::keyClick(open->Field(), Qt::Key_Return);
    });
    EXPECT_EQ(menu.Track(nullptr, 40, 40), 78);
    QTimer::singleShot(50, [] {
        if (auto* open = qobject_cast<ListChooser*>(QApplication::activePopupWidget()))
            QTest::keyClick(open->Field(), Qt::Key_Escape);
    });
    EXPECT_EQ(menu.Track(nullptr, 40, 40), PopupMenu::kDismissed);
}
