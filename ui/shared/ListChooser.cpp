/*
 * A popup with a find field above a list, which Choose() runs like a modal call that returns the
 * index of the chosen entry or -1. Typing goes through Filter(), which narrows the proxy model and
 * selects the best match; a click or Enter goes to Take(), and closing it otherwise ends in
 * hideEvent(). Both emit Chosen, which ends the event loop in Choose(). m_Done keeps that to one
 * result per showing. The list shows proxy rows, while callers get rows of the original entries.
 */
#include "ui/shared/ListChooser.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>

ListChooser::ListChooser(const QStringList& entries, int current, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_Entries(entries)
{
    setObjectName(QStringLiteral("listChooser"));
    setAccessibleName(QStringLiteral("Choose an entry"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // The object has to outlive its closing, since Choose() still reads m_Result afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_Model = new QStringListModel(entries, this);
    m_Filtered = new QSortFilterProxyModel(this);
    m_Filtered->setSourceModel(m_Model);
    m_Filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_Field = new QLineEdit(this);
    m_Field->setObjectName(QStringLiteral("listChooserField"));
    m_Field->setAccessibleName(QStringLiteral("Find"));
    m_Field->setAccessibleDescription(QStringLiteral("Type a letter or a name to find its entry"));
    m_Field->setPlaceholderText(QStringLiteral("Type to find, Enter to choose"));
    m_Field->setClearButtonEnabled(true);
    m_Field->installEventFilter(this);

    m_List = new QListView(this);
    m_List->setObjectName(QStringLiteral("listChooserList"));
    m_List->setAccessibleName(QStringLiteral("Entries"));
    m_List->setModel(m_Filtered);
    m_List->setUniformItemSizes(true);
    m_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    m_List->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Keeps the typing in the field even after a click in the list.
    m_List->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addWidget(m_Field);
    layout->addWidget(m_List);

    // A few rows high, as wide as the longest entry (within reason).
    const int row = m_List->sizeHintForRow(0) > 0 ? m_List->sizeHintForRow(0) : fontMetrics().height() + 4;
    // At least one row, so an empty list still has a height: 0 entries give 1 row, 3 give 3, up to
    // kVisibleRows.
    const int rows = std::min<int>(kVisibleRows, std::max<int>(1, static_cast<int>(entries.size())));
    m_List->setFixedHeight(rows * row + 2 * m_List->frameWidth());
    const int text =
        std::max(m_List->sizeHintForColumn(0), fontMetrics().horizontalAdvance(m_Field->placeholderText()));
    // A text of 200 with a scroll bar of 16 and a frame of 1 gives 200 + 16 + 2 + 16 = 234 pixels;
    // a text of 400 is held to 360.
    setFixedWidth(
        std::min(360, text + m_List->verticalScrollBar()->sizeHint().width() + 2 * m_List->frameWidth() + 16));

    connect(m_Field, &QLineEdit::textChanged, this, &ListChooser::Filter);
    connect(m_List, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_List->setCurrentIndex(index);
        Take();
    });

    // `current` counts in the original entries, so it is mapped to the proxy. A value out of
    // range, such as -1, selects the first row.
    if (current >= 0 && current < entries.size()) {
        const QModelIndex index = m_Filtered->mapFromSource(m_Model->index(current));
        m_List->setCurrentIndex(index);
        m_List->scrollTo(index, QAbstractItemView::PositionAtCenter);
    } else if (m_Filtered->rowCount() > 0) {
        m_List->setCurrentIndex(m_Filtered->index(0, 0));
    }
}

// Maps back through the filter: with the third entry alone left in view, proxy row 0 returns 2. No
// selection returns -1.
int ListChooser::Selected() const
{
    const QModelIndex index = m_List->currentIndex();
    return index.isValid() ? m_Filtered->mapToSource(index).row() : -1;
}

// Keeps the entries containing the text, then prefers one whose last word or whole name equals it.
// With "Bass Part" and "Part A", typing "a" keeps both but selects "Part A". Blank text keeps all
// entries and selects the first.
void ListChooser::Filter(const QString& text)
{
    const QString wanted = text.trimmed();
    m_Filtered->setFilterFixedString(wanted);
    QModelIndex best = m_Filtered->rowCount() > 0 ? m_Filtered->index(0, 0) : QModelIndex();
    for (int r = 0; r < m_Filtered->rowCount() && !wanted.isEmpty(); ++r) {
        const QString entry = m_Filtered->index(r, 0).data().toString();
        const QString last = entry.section(QLatin1Char(' '), -1);
        if (last.compare(wanted, Qt::CaseInsensitive) == 0 || entry.compare(wanted, Qt::CaseInsensitive) == 0) {
            best = m_Filtered->index(r, 0);
            break;
        }
    }
    // With no match this clears the selection, so Selected() is -1 and Enter does nothing.
    m_List->setCurrentIndex(best);
    if (best.isValid())
        m_List->scrollTo(best);
}

void ListChooser::Take()
{
    m_Result = Selected();
    // Must be set before hide(), or hideEvent() would replace the result with -1 and emit a second
    // time.
    m_Done = true;
    emit Chosen(m_Result);
    hide();
}

// Watches the field's keys before the field handles them; returning true stops them there.
bool ListChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (Selected() >= 0)
                Take();
            return true;
        case Qt::Key_Escape:
            m_Result = -1;
            // m_Done is still false, so hideEvent() emits the -1.
            hide();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The field keeps the focus; the keys move through the list.
            QCoreApplication::sendEvent(m_List, event);
            return true;
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ListChooser::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Covers closing without a choice: Escape, or a click outside the popup.
    if (!m_Done) {
        m_Done = true;
        m_Result = -1;
        emit Chosen(-1);
    }
}

int ListChooser::Choose(const QPoint& where)
{
    QScreen* screen = QGuiApplication::screenAt(where);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Settles the size first, because the placing below uses width() and height().
    adjustSize();
    QPoint at = where;
    if (screen) {
        const QRect area = screen->availableGeometry();
        // On a screen from 0 to 1919, a popup 300 wide asked for at 1800 moves to 1619. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp requires,
        // when the popup is larger than the screen.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    // Reset for each call, so that one chooser can be shown again.
    m_Done = false;
    m_Result = -1;
    QEventLoop loop;
    // The connection goes with the local loop, so repeated calls do not pile up.
    connect(this, &ListChooser::Chosen, &loop, &QEventLoop::quit);
    show();
    m_Field->setFocus();
    // A quit() before exec() has no effect, so if the popup was already hidden during show() or
    // setFocus(), the loop would wait for a signal that had passed.
    if (!m_Done)
        loop.exec();
    return m_Result;
}
