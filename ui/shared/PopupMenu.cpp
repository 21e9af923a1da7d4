/*
 * Builds a QMenu entry by entry and turns the user's choice into a number counted in the order of
 * adding, whatever the display order. Track gets the chosen action from one of three sources: the
 * chooser set by SetChooser, a ListChooser when there are many entries, or the menu itself. The
 * answer is then worked out from the id that AddEntry stored in that action.
 */
#include "ui/shared/PopupMenu.h"

#include "ui/shared/ListChooser.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace {
// A function-local static, built on first use, that SetChooser writes and Track reads, so one
// chooser serves all menus.
PopupMenu::Chooser& TestChooser()
{
    static PopupMenu::Chooser chooser;
    return chooser;
}
}  // namespace

PopupMenu::PopupMenu(Order order) : m_Menu(std::make_unique<QMenu>()), m_Order(order)
{
    m_Menu->setObjectName(QStringLiteral("popupMenu"));
}

// Defined here, where QMenu is a complete type, as unique_ptr needs to delete it.
PopupMenu::~PopupMenu() = default;

void PopupMenu::AddEntry(const QString& text, bool checked)
{
    auto* action = new QAction(text, m_Menu.get());
    // The id follows the order of adding, not the position: with NewestFirst, adding A then B
    // shows B, A, yet A keeps 2000.
    action->setData(m_NextId++);
    if (checked) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    ++m_Entries;
    if (m_Order == Order::AsAdded || m_Menu->actions().isEmpty())
        m_Menu->addAction(action);
    else
        m_Menu->insertAction(m_Menu->actions().first(), action);
}

void PopupMenu::AddSeparator()
{
    auto* separator = new QAction(m_Menu.get());
    separator->setSeparator(true);
    if (m_Order == Order::AsAdded || m_Menu->actions().isEmpty())
        m_Menu->addAction(separator);
    else
        m_Menu->insertAction(m_Menu->actions().first(), separator);
}

QStringList PopupMenu::Shown() const
{
    QStringList shown;
    for (const QAction* action : m_Menu->actions())
        shown << (action->isSeparator() ? QString() : action->text());
    return shown;
}

QString PopupMenu::Checked() const
{
    for (const QAction* action : m_Menu->actions())
        if (action->isChecked())
            return action->text();
    return QString();
}

// 30 entries still open as a menu, 31 as the list; separators are not counted.
bool PopupMenu::IsLong() const { return m_Entries > kMaxMenuEntries; }

int PopupMenu::Track(QWidget* owner, int x, int y)
{
    QAction* chosen = nullptr;
    const QPoint where = x < 0 ? QCursor::pos() : QPoint(x, y);
    if (const Chooser& chooser = TestChooser()) {
        const QString text = chooser(Shown(), Checked());
        // Of entries with equal text the topmost is taken.
        for (QAction* action : m_Menu->actions())
            if (!text.isEmpty() && !action->isSeparator() && action->text() == text) {
                chosen = action;
                break;
            }
    } else if (IsLong()) {
        // Separators only group the entries of a menu; the list keeps the entries.
        QList<QAction*> entries;
        QStringList texts;
        int current = -1;
        for (QAction* action : m_Menu->actions()) {
            if (action->isSeparator())
                continue;
            if (action->isChecked())
                current = static_cast<int>(entries.size());
            // Kept in step with texts, so the list's index finds its action here.
            entries << action;
            texts << action->text();
        }
        ListChooser list(texts, current, owner ? owner->window() : nullptr);
        const int index = list.Choose(where);
        if (index >= 0 && index < entries.size())
            chosen = entries[index];
    } else {
        // The menu opens on the owner's screen, over its window.
        if (owner)
            m_Menu->setScreen(owner->screen());
        chosen = m_Menu->exec(where);
    }
    if (!chosen)
        return kDismissed;
    // The third entry added has id 2002 and answers 2002 - 1999 = 3.
    return chosen->data().toInt() - (kFirstId - 1);
}

void PopupMenu::SetChooser(Chooser chooser) { TestChooser() = std::move(chooser); }
