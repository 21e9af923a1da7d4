/*
 * Sets both names of a widget; the object name is read as Latin-1.
 */
#include "ui/shared/WidgetNames.h"

#include <QWidget>

void SetNames(QWidget* widget, const char* objectName, const QString& accessibleName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
}
