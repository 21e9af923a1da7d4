/*
 * Converts dialog units to whole pixels, rounding position and size separately, and enlarges
 * one-line controls and labels that would be too small for their text.
 */
#include "ui/pages/DialogUnits.h"

#include <QLabel>

#include <cmath>

namespace {
int Across(int units) { return static_cast<int>(std::lround(units * 1.5)); }
int Down(int units) { return static_cast<int>(std::lround(units * 1.625)); }
}  // namespace

QRect DialogUnits::Rect(int x, int y, int w, int h) { return QRect(Across(x), Down(y), Across(w), Down(h)); }

QRect DialogUnits::LineRect(int x, int y, int w, int h, int minHeight)
{
    QRect r = Rect(x, y, w, h);
    if (r.height() < minHeight) {
        // The top takes the smaller half of an odd difference: 8 units are 13 pixels, and a
        // minimum of 16 moves the top up 1 and the bottom down 2.
        const int grow = minHeight - r.height();
        r.adjust(0, -grow / 2, 0, grow - grow / 2);
    }
    return r;
}

void DialogUnits::FitLabel(QLabel* label)
{
    QRect r = label->geometry();
    const int need = label->sizeHint().width();
    if (label->wordWrap() || need <= r.width())
        return;
    const int grow = need - r.width();
    if (label->alignment() & Qt::AlignRight)
        r.setLeft(r.left() - grow);
    else if (label->alignment() & Qt::AlignHCenter)
        r.adjust(-grow / 2, 0, grow - grow / 2, 0);
    else
        r.setRight(r.right() + grow);
    label->setGeometry(r);
}
