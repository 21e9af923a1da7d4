// The popup menu: entries shown in the reverse order of adding, answers
// counted from the first entry added, a dismissal answered negatively, both
// through the real menu and through the chooser the page tests use.
#include "PageTestSupport.h"

#include "ui/shared/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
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
