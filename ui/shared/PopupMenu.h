#pragma once
// The context menu the pages share. Each entry is put at the top of the menu,
// so a menu lists its entries in the reverse order of adding; entries take
// the command ids 2000, 2001, ... in the order added, and Track answers the
// chosen id minus 1999 (the first entry added answers 1). A dismissed menu
// answers 0 - 1999, a negative value. UI thread.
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

    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Inserts an entry at the top with the next command id.
    void AddEntry(const QString& text);
    // Inserts a separator at the top; separators take no id.
    void AddSeparator();
    // Opens the menu at (x, y) in global coordinates, or at the mouse cursor when
    // x < 0; waits for the choice; answers the chosen id minus 1999.
    int Track(QWidget* owner, int x = -1, int y = -1);

    // The entries top to bottom as the menu shows them; a separator reads "".
    QStringList Shown() const;

    // Tests choose without a mouse: while a chooser is set, Track does not open the
    // menu but asks it, with the entries as shown, for the text of the entry to
    // take; an empty answer (or a text that is no entry) dismisses the menu.
    using Chooser = std::function<QString(const QStringList& shown)>;
    static void SetChooser(Chooser chooser);

private:
    std::unique_ptr<QMenu> m_Menu;
    int m_NextId = kFirstId;
};
