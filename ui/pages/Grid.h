#pragma once
// The Struct page's grid: a header row and a header column around rows x
// columns of data cells, each showing one line of centred text. Row 0 and
// column 0 address the headers (they stay in view while the data scrolls).
// A left click on a data cell puts the cursor on it, framed in the cursor
// colour, and then reports it with Clicked. UI thread.
//
// A view over a model of its own: the texts are kept in plain arrays and
// drawn only where they are on screen, so that a song of 10,000 parts costs
// what the visible columns cost. (A widget item per cell made filling slow
// and, once an accessibility client had walked the cells, made destroying
// the grid take minutes in Qt's accessibility cache.) Text changes reach the
// view as one change of the rectangle they cover (GridModel).
#include "ui/pages/GridModel.h"

#include <QColor>
#include <QTableView>

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent);

    // Data rows and columns besides the headers (at least 1 column).
    void SetGridSize(int rows, int columns);
    int DataRows() const { return m_Model->rowCount(); }
    int DataColumns() const { return m_Model->columnCount(); }
    void SetCursorColour(const QColor& colour);

    // Text of a cell; row 0 and column 0 are the headers.
    void SetCellText(int row, int column, const QString& text);
    QString CellText(int row, int column) const;

    // Width in pixels of a column (column 0: the header column).
    void SetColumnWidth(int column, int pixels);
    int ColumnWidth(int column) const;
    // Height of the header row, and of every data row.
    void SetHeaderRowHeight(int pixels);
    void SetRowHeight(int pixels);
    int RowHeight(int row) const;

    // The cursor cell, counted as the cell addresses are (1 and up; 0 when none).
    int CursorRow() const { return currentIndex().isValid() ? currentIndex().row() + 1 : 0; }
    int CursorColumn() const { return currentIndex().isValid() ? currentIndex().column() + 1 : 0; }
    void SetCursor(int row, int column);
    // What a left click on a data cell does, without a mouse: cursor, then Clicked.
    void Click(int row, int column);
    // Where data cell (row, column), 1 and up, is drawn in the viewport.
    QRect CellRect(int row, int column) const;

    GridModel* Cells() const { return m_Model; }

signals:
    // A left click on data cell (row, column), both 1 and up; the cursor stands on it.
    void Clicked(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyCursorStyle();

    GridModel* m_Model;
    QColor m_CursorColour{128, 64, 32};
    int m_HeaderColumnWidth = 60;
    int m_HeaderRowHeight = 20;
    int m_RowHeight = 30;
    int m_PressedRow = -1;
    int m_PressedColumn = -1;
};
