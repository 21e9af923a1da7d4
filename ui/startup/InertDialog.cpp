/*
 * Swallows a plain Escape, which QDialog would turn into reject(); Escape with a modifier and the
 * other keys go on to QDialog.
 */
#include "ui/startup/InertDialog.h"

#include <QKeyEvent>

InertDialog::InertDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void InertDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
