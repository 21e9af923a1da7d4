#pragma once
// Every control carries an object name that says its role (tests and tools
// find it by that) and an accessible name that a screen reader speaks: its
// visible text, or for a field the text of its label.
#include <QString>

class QWidget;

// Sets both names and returns the widget, so construction reads in one line.
template <typename W>
W* Named(W* widget, const char* objectName, const QString& accessibleName);

void SetNames(QWidget* widget, const char* objectName, const QString& accessibleName);

template <typename W>
W* Named(W* widget, const char* objectName, const QString& accessibleName)
{
    SetNames(widget, objectName, accessibleName);
    return widget;
}
