#pragma once
// The Scripts page: the catalogue as a tree, one branch per category with
// its scripts, and the description of the selected script. A double-click, or
// "Edit this script" of the right-click menu, opens a script in the outside
// editor; "Duplicate" copies it under a new name into its folder and loads
// the copy; "Remove" keeps a ".removed" copy beside the file, deletes the file
// and takes the script out of the catalogue. A script the project uses is
// never removed.
//
// Names and files are handled safely: a new name that could reach outside
// the category folder (a path separator, a NUL, "..", a leading dot) or that
// an existing file has in any letter case is refused before anything is
// written, and Remove only copies and deletes inside the script's category
// folder. UI thread.
#include "ui/pages/Page.h"

#include <array>

#include "catalogue/ScriptCategory.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
struct ScriptEntry;

class ScriptsPage : public Page {
    Q_OBJECT
public:
    ScriptsPage(PageHost& host, QWidget* parent);

    QTreeWidget* Tree() const { return m_Tree; }
    QTreeWidgetItem* CategoryItem(int category) const { return m_Categories[static_cast<size_t>(category)]; }
    // The script an item carries (null for a category item).
    static ScriptEntry* ScriptOf(const QTreeWidgetItem* item);

    // The right-click at `position` (tree viewport coordinates): the menu of the script
    // under it, and what was chosen.
    void ShowMenu(const QPoint& position);
    void EditScript(const QTreeWidgetItem* item);
    void DuplicateScript(QTreeWidgetItem* item);
    void RemoveScript(QTreeWidgetItem* item);

    // Why `name` cannot name a new script file, or "" when it can.
    static QString NameRefusal(const QString& name);

private:
    void ShowDescription();
    void ShowCount(int category, int count);
    static QTreeWidgetItem* MakeScriptItem(ScriptEntry* entry);

    QTreeWidget* m_Tree;
    QLabel* m_Description;
    std::array<QTreeWidgetItem*, kScriptCategoryCount> m_Categories{};
};
