#include "ui/shared/PopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace {
PopupMenu::Chooser& TestChooser()
{
    static PopupMenu::Chooser chooser;
    return chooser;
}
}  // namespace

PopupMenu::PopupMenu() : m_Menu(std::make_unique<QMenu>()) { m_Menu->setObjectName(QStringLiteral("popupMenu")); }

PopupMenu::~PopupMenu() = default;

void PopupMenu::AddEntry(const QString& text)
{
    auto* action = new QAction(text, m_Menu.get());
    action->setData(m_NextId++);
    m_Menu->insertAction(m_Menu->actions().isEmpty() ? nullptr : m_Menu->actions().first(), action);
}

void PopupMenu::AddSeparator()
{
    auto* separator = new QAction(m_Menu.get());
    separator->setSeparator(true);
    m_Menu->insertAction(m_Menu->actions().isEmpty() ? nullptr : m_Menu->actions().first(), separator);
}

QStringList PopupMenu::Shown() const
{
    QStringList shown;
    for (const QAction* action : m_Menu->actions())
        shown << (action->isSeparator() ? QString() : action->text());
    return shown;
}

int PopupMenu::Track(QWidget* owner, int x, int y)
{
    QAction* chosen = nullptr;
    if (const Chooser& chooser = TestChooser()) {
        const QString text = chooser(Shown());
        for (QAction* action : m_Menu->actions())
            if (!text.isEmpty() && !action->isSeparator() && action->text() == text) {
                chosen = action;
                break;
            }
    } else {
        // The menu opens on the owner's screen, over its window.
        if (owner)
            m_Menu->setScreen(owner->screen());
        chosen = m_Menu->exec(x < 0 ? QCursor::pos() : QPoint(x, y));
    }
    if (!chosen)
        return kDismissed;
    return chosen->data().toInt() - (kFirstId - 1);
}

void PopupMenu::SetChooser(Chooser chooser) { TestChooser() = std::move(chooser); }
