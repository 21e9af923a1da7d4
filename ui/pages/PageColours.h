#pragma once
// The colouring every page and dialog shares: edit fields on the light blue
// edit colour with black text, the light grey dialog background, plain labels
// drawn over the background picture in near-black, and read-only values and
// descriptions in dark grey on the edit colour. The colours come from App.
// UI thread.
#include <QColor>

class QLabel;
class QWidget;

class PageColours {
public:
    // 0x00BBGGRR as App keeps its colours.
    static QColor FromBgr(unsigned bgr);
    static QColor Edit();
    static QColor Dialog();
    static QColor LabelText() { return QColor(28, 28, 28); }
    static QColor ValueText() { return QColor(64, 64, 64); }

    // A page or dialog: the dialog colour behind everything.
    static void Background(QWidget* page);
    // A line edit, text edit or editable combo box.
    static void EditField(QWidget* field);
    // A label drawn over the background picture.
    static void Label(QLabel* label);
    // A read-only value field, or a description label, on the edit colour.
    static void Value(QWidget* field);
};
