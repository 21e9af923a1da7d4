/*
 * Recolours widgets by copying their current palette, changing a few roles and setting the copy
 * back, so the roles not named here keep their values. The edit and dialog colours are read from
 * App at each call, so a widget keeps the colours it was given until one of these methods runs on
 * it again.
 */
#include "ui/pages/PageColours.h"

#include "app/App.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// Red is the lowest byte: 0x00FF8040 gives red 64, green 128, blue 255.
QColor PageColours::FromBgr(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QColor PageColours::Edit() { return FromBgr(App::Instance().EditColour()); }

QColor PageColours::Dialog() { return FromBgr(App::Instance().DialogColour()); }

void PageColours::Background(QWidget* page)
{
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Dialog());
    palette.setColor(QPalette::WindowText, LabelText());
    page->setPalette(palette);
    // A child widget does not paint its Window colour unless auto-fill is on.
    page->setAutoFillBackground(true);
}

void PageColours::EditField(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Edit());
    palette.setColor(QPalette::Text, Qt::black);
    // An editable combo box draws its frame with the button colours: keep them light.
    if (qobject_cast<QComboBox*>(field))
        palette.setColor(QPalette::ButtonText, Qt::black);
    field->setPalette(palette);
}

void PageColours::Label(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, LabelText());
    label->setPalette(palette);
    // Off, so the picture behind the label shows through.
    label->setAutoFillBackground(false);
}

void PageColours::Value(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Edit());
    palette.setColor(QPalette::Window, Edit());
    palette.setColor(QPalette::Text, ValueText());
    palette.setColor(QPalette::WindowText, ValueText());
    field->setPalette(palette);
    // A label has no base of its own: it fills its background with the edit colour.
    if (qobject_cast<QLabel*>(field))
        field->setAutoFillBackground(true);
}
