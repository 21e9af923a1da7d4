#pragma once
// The context menu the pages share. Entries take the command ids 2000, 2001,
// ... in the order added, and Track answers the chosen id minus 1999 (the
// first entry added answers 1). A dismissed menu answers 0 - 1999, a negative
// value. The classic menu puts each entry at the top, so that it lists its
// entries in the reverse order of adding (Order::NewestFirst); the pages list
// theirs as added, top to bottom (Order::AsAdded), and check the entry of the
// current value.
//
// A menu of more entries than fit a screen comfortably (a unique part's cell
// of a song with 10,000 of them) opens as a short list that scrolls, under a
// field in which typing a letter or a name finds its entry. UI thread.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

class PopupMenu {
public:
    static constexpr int kFirstId = 2000;
    static constexpr int kDismissed = 0 - (kFirstId - 1);
    // Up to this many entries open as a menu; more as the list with its field.
    static constexpr int kMaxMenuEntries = 30;

    enum class Order { NewestFirst, AsAdded };

    explicit PopupMenu(Order order = Order::NewestFirst);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Adds an entry with the next command id (at the top, or at the end for AsAdded);
    // `checked` marks the entry of the current value.
    void AddEntry(const QString& text, bool checked = false);
    // Adds a separator (at the top, or at the end); separators take no id.
    void AddSeparator();
    // Opens the menu at (x, y) in global coordinates, or at the mouse cursor when
    // x < 0; waits for the choice; answers the chosen id minus 1999.
    int Track(QWidget* owner, int x = -1, int y = -1);

    // The entries top to bottom as the menu shows them; a separator reads "".
    QStringList Shown() const;
    // The checked entry's text, "" when none is checked.
    QString Checked() const;
    // Whether Track opens the scrolling list instead of a menu.
    bool IsLong() const;

    // Tests choose without a mouse: while a chooser is set, Track does not open the
    // menu but asks it, with the entries as shown and the checked one, for the text of
    // the entry to take; an empty answer (or a text that is no entry) dismisses the menu.
    using Chooser = std::function<QString(const QStringList& shown, const QString& checked)>;
    static void SetChooser(Chooser chooser);

private:
    std::unique_ptr<QMenu> m_Menu;
    Order m_Order;
    int m_NextId = kFirstId;
    int m_Entries = 0;
};
