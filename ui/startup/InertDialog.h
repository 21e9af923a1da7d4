#pragma once
// A modal dialog on which Escape does nothing: none of the start-up dialogs
// has a button that carries the standard cancel command.
#include <QDialog>

class InertDialog : public QDialog {
    Q_OBJECT
public:
    InertDialog(QWidget* parent, Qt::WindowFlags flags);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
