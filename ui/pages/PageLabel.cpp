/*
 * Creates a label owned by its Qt parent, then colours and fits it; the fitting comes last, when
 * text and rectangle are already set.
 */
#include "ui/pages/PageLabel.h"

#include "ui/pages/DialogUnits.h"
#include "ui/pages/PageColours.h"

QLabel* MakePageLabel(QWidget* parent, const QString& text, const QString& objectName, const QString& accessibleName,
                      const QRect& where, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAccessibleName(accessibleName);
    label->setGeometry(where);
    label->setAlignment(alignment);
    PageColours::Label(label);
    DialogUnits::FitLabel(label);
    return label;
}
