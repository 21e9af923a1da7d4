#pragma once
// A plain label of a page: placed, named for its role and for screen readers,
// coloured as labels over the background picture are, and grown to its text.
#include <QLabel>
#include <QRect>
#include <QString>

QLabel* MakePageLabel(QWidget* parent, const QString& text, const QString& objectName, const QString& accessibleName,
                      const QRect& where, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
