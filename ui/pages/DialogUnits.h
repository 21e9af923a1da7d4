#pragma once
// Places controls where the classic dialog layouts put them: positions and
// sizes in dialog units of an 8-point font, about 1.5 pixels across and 1.625
// pixels down, so a page of 335 x 242 units is the 503 x 393 pixels of the tab
// page area.
#include <QRect>

class QLabel;

class DialogUnits {
public:
    static QRect Rect(int x, int y, int w, int h);
    // A one-line control (edit, combo box, small button) is given at least the
    // pixel height its text needs, centred on the unit rectangle.
    static QRect LineRect(int x, int y, int w, int h, int minHeight = 20);
    // A label whose text needs more room than its units give (our font is wider than the
    // classic one) grows away from the edge it is aligned to: a right-aligned label to the
    // left, a centred one both ways, any other to the right.
    static void FitLabel(QLabel* label);
};
