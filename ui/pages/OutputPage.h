#pragma once
#include "base/FrontEnd.h"
#include "ui/pages/Page.h"

#include <QString>

class OutputPage : public Page {
    Q_OBJECT
public:
    OutputPage(PageHost& host, QWidget* parent);

    // One line of the message list (the core's engine and script messages), marked by its kind.
    void AppendMessage(MessageKind kind, const QString& line);
    // Empties the list (at the start of every script update).
    void ClearMessages();
};
