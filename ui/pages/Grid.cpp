/*
 * Presents a GridModel as a table with fixed headers and a single framed cursor cell. Callers
 * count cells from 1 and use 0 for the headers; the methods here subtract one before they reach
 * the model or Qt's own row and column calls, which count from 0. Texts go straight to the model,
 * while sizes and the cursor live in the view. A left press and release on one cell leads through
 * Click to SetCursor and then to the Clicked signal.
 */
#include "ui/pages/Grid.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

// The model is a Qt child of the grid and is destroyed with it.
Grid::Grid(QWidget* parent) : QTableView(parent), m_Model(new GridModel(this))
{
    setModel(m_Model);
    // One cell at a time carries the cursor; its row is not highlighted.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);

    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        // Lets callers set narrower columns and rows than the style's own minimum would allow.
        header->setMinimumSectionSize(1);
        // Fixed keeps the user from dragging sections, while the size setters below still work.
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setHighlightSections(false);
        header->setDefaultAlignment(Qt::AlignCenter);
        header->setSectionsClickable(false);
    }
    // The last column keeps its width: no stretching to the right edge.
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setFixedWidth(m_HeaderColumnWidth);
    verticalHeader()->setDefaultSectionSize(m_RowHeight);
    horizontalHeader()->setFixedHeight(m_HeaderRowHeight);
    ApplyCursorStyle();
}

// Resizing resets the model, which empties every cell and header text and drops the cursor, so
// callers fill the grid again afterwards. Asking for 0 x 0 gives no rows and one column.
void Grid::SetGridSize(int rows, int columns)
{
    m_Model->Resize(rows < 0 ? 0 : rows, columns < 1 ? 1 : columns);
    verticalHeader()->setDefaultSectionSize(m_RowHeight);
}

void Grid::SetCursorColour(const QColor& colour)
{
    if (colour == m_CursorColour)
        return;
    m_CursorColour = colour;
    ApplyCursorStyle();
}

void Grid::ApplyCursorStyle()
{
    // The cursor cell is framed, not filled, so its text stays as legible as the rest.
    setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(160, 160, 160); background: white; }"
                                 "QTableView::item { color: black; }"
                                 "QTableView::item:selected { background: white; color: black;"
                                 " border: 2px solid rgb(%1, %2, %3); }"
                                 "QHeaderView::section { background: rgb(221, 221, 221); color: rgb(28, 28, 28);"
                                 " border: 0px; border-right: 1px solid rgb(160, 160, 160);"
                                 " border-bottom: 1px solid rgb(160, 160, 160); font-weight: bold; }")
                      .arg(m_CursorColour.red())
                      .arg(m_CursorColour.green())
                      .arg(m_CursorColour.blue()));
}

void Grid::SetCellText(int row, int column, const QString& text)
{
    if (row == 0 && column == 0)
        return;  // the corner shows nothing
    // Addresses map as (0, 3) to column header 2, (2, 0) to row header 1 and (2, 3) to cell (1,
    // 2); the model ignores those out of range.
    if (row == 0)
        m_Model->SetColumnHeader(column - 1, text);
    else if (column == 0)
        m_Model->SetRowHeader(row - 1, text);
    else
        m_Model->SetText(row - 1, column - 1, text);
}

QString Grid::CellText(int row, int column) const
{
    if (row == 0 && column == 0)
        return QString();
    if (row == 0)
        return m_Model->ColumnHeader(column - 1);
    if (column == 0)
        return m_Model->RowHeader(row - 1);
    return m_Model->Text(row - 1, column - 1);
}

void Grid::SetColumnWidth(int column, int pixels)
{
    if (column == 0) {
        m_HeaderColumnWidth = pixels;
        verticalHeader()->setFixedWidth(pixels);
    } else if (column >= 1 && column <= DataColumns() && columnWidth(column - 1) != pixels) {
        setColumnWidth(column - 1, pixels);
    }
}

int Grid::ColumnWidth(int column) const
{
    if (column == 0)
        return m_HeaderColumnWidth;
    return column >= 1 && column <= DataColumns() ? columnWidth(column - 1) : 0;
}

void Grid::SetHeaderRowHeight(int pixels)
{
    m_HeaderRowHeight = pixels;
    horizontalHeader()->setFixedHeight(pixels);
}

void Grid::SetRowHeight(int pixels)
{
    m_RowHeight = pixels;
    verticalHeader()->setDefaultSectionSize(pixels);
    // After the default size is set, only rows whose height still differs are resized one by one.
    for (int r = 0; r < DataRows(); ++r)
        if (rowHeight(r) != pixels)
            setRowHeight(r, pixels);
}

int Grid::RowHeight(int row) const
{
    if (row == 0)
        return m_HeaderRowHeight;
    return row >= 1 && row <= DataRows() ? rowHeight(row - 1) : 0;
}

void Grid::SetCursor(int row, int column)
{
    if (row >= 1 && row <= DataRows() && column >= 1 && column <= DataColumns())
        setCurrentIndex(m_Model->index(row - 1, column - 1));
}

void Grid::Click(int row, int column)
{
    // SetCursor ignores a bad address silently, so the check is repeated here to keep Clicked from
    // being emitted for it.
    if (row < 1 || row > DataRows() || column < 1 || column > DataColumns())
        return;
    SetCursor(row, column);
    emit Clicked(row, column);
}

// An address outside the data gives an invalid index and so an empty rectangle.
QRect Grid::CellRect(int row, int column) const { return visualRect(m_Model->index(row - 1, column - 1)); }

void Grid::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // No valid row equals -1, so a press with another button or outside the cells cannot become a
    // click on release.
    m_PressedRow = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    m_PressedColumn = index.isValid() ? index.column() : -1;
}

void Grid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click is a press and a release on the same cell; the menu it opens waits for
    // the user after the table has finished with the mouse.
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() == m_PressedRow &&
        index.column() == m_PressedColumn)
        Click(index.row() + 1, index.column() + 1);
    // Forgets the press, so a release without a new press matches no cell.
    m_PressedRow = m_PressedColumn = -1;
}
