#pragma once
// The Output page: the message list of the script host (reloads, the script
// engine's build messages, script log lines), emptied at every reload. Each
// line is marked by its kind: a build failure and a run fault carry an error
// or warning icon and colour, a script's own line and the system's notes
// their own. A double-click on a line of a failed build opens that script in
// the outside editor. The engine's compile messages of a failed build name
// the script's file (the engine only knows its section, "script"). UI thread.
#include "base/FrontEnd.h"
#include "ui/pages/Page.h"

#include <QString>

class QListWidget;
class QListWidgetItem;

class OutputPage : public Page {
    Q_OBJECT
public:
    // The item data role that holds a line's MessageKind.
    static constexpr int kKindRole = Qt::UserRole + 1;
    static constexpr int kIconSize = 16;

    OutputPage(PageHost& host, QWidget* parent);

    // One line of the message list (the core's engine and script messages), marked by its kind.
    void AppendMessage(MessageKind kind, const QString& line);
    // Empties the list (at the start of every script update).
    void ClearMessages();

    QListWidget* List() const { return m_List; }
    // The file of the script whose failed build line `row` belongs to; "" when none is found.
    QString FailedScriptPath(int row) const;
    // What a double-click on line `row` does.
    void OpenLine(int row);

private:
    // After the line that closes a failed build: its compile messages name the script's
    // file instead of the engine's section ("scripts/melody/walk.as (283, 14) : Error : ...").
    void NameFailedFile();

    QListWidget* m_List;
};
