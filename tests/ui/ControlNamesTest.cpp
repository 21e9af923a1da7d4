// Every control of the start-up dialogs and of the main window's own panels
// has an object name that says its role and an accessible name: a button's
// is its visible text.
#include "UiTestSupport.h"

#include "ui/pages/Page.h"
#include "ui/startup/NewProjectDialog.h"
#include "ui/startup/NewScriptDialog.h"
#include "ui/startup/WelcomeDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSlider>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace ui_test;

namespace {

bool InsideOf(const QWidget* widget, const QWidget* root, bool (*kind)(const QWidget*))
{
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        if (kind(w))
            return true;
    return false;
}

bool IsPage(const QWidget* w) { return qobject_cast<const Page*>(w) != nullptr; }
// Controls that Qt builds inside its own widgets (a combo's field, a tab bar's scroll buttons).
bool IsCompound(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w);
}

// The controls under `root` (the pages have tests of their own), each with what is missing.
std::vector<std::string> Unnamed(QWidget* root)
{
    std::vector<std::string> faults;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w) || qobject_cast<QLabel*>(w) ||
                             qobject_cast<QTabBar*>(w);
        if (!control || InsideOf(w, root, IsPage) || InsideOf(w, root, IsCompound))
            continue;
        const std::string what = std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() +
                                 "' in " + root->objectName().toStdString();
        if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_")))
            faults.push_back(what + ": no object name");
        if (w->accessibleName().isEmpty())
            faults.push_back(what + ": no accessible name");
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && w->accessibleName() != button->text())
            faults.push_back(what + ": accessible name differs from its text");
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->buddy() && w->accessibleName() != label->text())
            faults.push_back(what + ": accessible name differs from its text");
    }
    return faults;
}

}  // namespace

TEST(ControlNames, EveryControlIsNamedForItsRole)
{
    NewProject();
    Window w = MakeMainWindow();
    EXPECT_EQ(Unnamed(w.window.get()), std::vector<std::string>{});
    // After the texts changed: the names follow.
    Find<QAbstractButton>(w.window.get(), "playButton")->click();
    w->ShowLength(1, 2);
    EXPECT_EQ(Unnamed(w.window.get()), std::vector<std::string>{});
    Find<QAbstractButton>(w.window.get(), "playButton")->click();

    WelcomeDialog welcome;
    EXPECT_EQ(Unnamed(&welcome), std::vector<std::string>{});
    NewProjectDialog newProject(nullptr);
    EXPECT_EQ(Unnamed(&newProject), std::vector<std::string>{});
    NewScriptDialog newScript(nullptr);
    EXPECT_EQ(Unnamed(&newScript), std::vector<std::string>{});
}
