#pragma once
// Asks for the name of a new script ("Enter Name For The New Script"); the
// field starts with "new script". An empty name is refused with a message
// and the dialog stays open. The name is handed over as typed.
#include "ui/startup/InertDialog.h"

class QLineEdit;

class NewScriptDialog : public InertDialog {
    Q_OBJECT
public:
    explicit NewScriptDialog(QWidget* parent);

    // True with a non-empty `name` when confirmed; false (name untouched) when cancelled.
    static bool Ask(QWidget* parent, QString& name);

    QString Name() const;
    void Confirm();

private:
    QLineEdit* m_Name;
};
