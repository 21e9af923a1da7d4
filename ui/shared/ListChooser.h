#pragma once
// The long form of a popup menu: a field to type into above a list of a few
// rows that scrolls through all the entries. Typing keeps the entries that
// contain the text and selects the best one (the entry whose last word is
// the text, as "Set to AB" for "ab", else the first kept); Return or a click
// takes the selected entry, Escape or a click outside dismisses. The entry of
// the current value is selected and in view when it opens. UI thread.
#include <QFrame>
#include <QStringList>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStringListModel;

class ListChooser : public QFrame {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 14;

    // `entries` as shown, `current` the index of the checked one (-1 for none).
    ListChooser(const QStringList& entries, int current, QWidget* parent = nullptr);

    // Shows it as a popup at `where` (global), on that point's screen, and waits for the
    // choice: the index into `entries`, or -1 when dismissed.
    int Choose(const QPoint& where);

    QLineEdit* Field() const { return m_Field; }
    QListView* List() const { return m_List; }
    // The entry the selection stands on (an index into the entries), -1 for none.
    int Selected() const;

signals:
    void Chosen(int entry);

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Filter(const QString& text);
    void Take();

    QStringList m_Entries;
    QStringListModel* m_Model;
    QSortFilterProxyModel* m_Filtered;
    QLineEdit* m_Field;
    QListView* m_List;
    int m_Result = -1;
    bool m_Done = false;
};
