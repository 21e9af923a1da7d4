#include "ui/pages/Grid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::Resize(int rows, int columns)
{
    beginResetModel();
    m_Rows = std::max(0, rows);
    m_Columns = std::max(0, columns);
    m_Cells.assign(static_cast<size_t>(m_Rows) * static_cast<size_t>(m_Columns), QString());
    m_ColumnHeaders.assign(static_cast<size_t>(m_Columns), QString());
    m_RowHeaders.assign(static_cast<size_t>(m_Rows), QString());
    m_DirtyBottom = m_DirtyRight = -1;
    m_ColumnHeadersDirty = m_RowHeadersDirty = false;
    endResetModel();
}

void GridModel::Touch(int row, int column)
{
    if (m_DirtyBottom < 0) {
        m_DirtyTop = m_DirtyBottom = row;
        m_DirtyLeft = m_DirtyRight = column;
    } else {
        m_DirtyTop = std::min(m_DirtyTop, row);
        m_DirtyBottom = std::max(m_DirtyBottom, row);
        m_DirtyLeft = std::min(m_DirtyLeft, column);
        m_DirtyRight = std::max(m_DirtyRight, column);
    }
    if (!m_FlushPending) {
        m_FlushPending = true;
        QTimer::singleShot(0, this, &GridModel::Flush);
    }
}

void GridModel::Flush()
{
    m_FlushPending = false;
    if (m_DirtyBottom >= 0 && m_DirtyBottom < m_Rows && m_DirtyRight < m_Columns)
        emit dataChanged(index(m_DirtyTop, m_DirtyLeft), index(m_DirtyBottom, m_DirtyRight),
                         {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole});
    m_DirtyBottom = m_DirtyRight = -1;
    if (m_ColumnHeadersDirty && m_Columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_Columns - 1);
    if (m_RowHeadersDirty && m_Rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_Rows - 1);
    m_ColumnHeadersDirty = m_RowHeadersDirty = false;
}

void GridModel::SetText(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_Rows || column < 0 || column >= m_Columns)
        return;
    QString& cell = m_Cells[static_cast<size_t>(row) * static_cast<size_t>(m_Columns) + static_cast<size_t>(column)];
    if (cell == text)
        return;
    cell = text;
    Touch(row, column);
}

void GridModel::SetColumnHeader(int column, const QString& text)
{
    if (column < 0 || column >= m_Columns || m_ColumnHeaders[static_cast<size_t>(column)] == text)
        return;
    m_ColumnHeaders[static_cast<size_t>(column)] = text;
    m_ColumnHeadersDirty = true;
    if (!m_FlushPending) {
        m_FlushPending = true;
        QTimer::singleShot(0, this, &GridModel::Flush);
    }
}

void GridModel::SetRowHeader(int row, const QString& text)
{
    if (row < 0 || row >= m_Rows || m_RowHeaders[static_cast<size_t>(row)] == text)
        return;
    m_RowHeaders[static_cast<size_t>(row)] = text;
    m_RowHeadersDirty = true;
    if (!m_FlushPending) {
        m_FlushPending = true;
        QTimer::singleShot(0, this, &GridModel::Flush);
    }
}

QString GridModel::Text(int row, int column) const
{
    if (row < 0 || row >= m_Rows || column < 0 || column >= m_Columns)
        return QString();
    return m_Cells[static_cast<size_t>(row) * static_cast<size_t>(m_Columns) + static_cast<size_t>(column)];
}

QString GridModel::ColumnHeader(int column) const
{
    return column >= 0 && column < m_Columns ? m_ColumnHeaders[static_cast<size_t>(column)] : QString();
}

QString GridModel::RowHeader(int row) const
{
    return row >= 0 && row < m_Rows ? m_RowHeaders[static_cast<size_t>(row)] : QString();
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_Rows || column < 0 || column >= m_Columns)
        return QModelIndex();
    // Qt keys persistent indexes (one per cell an accessibility client has looked at) by
    // a hash of row, column and this id; with the id 0 the cells of a wide grid fill one
    // run of neighbouring buckets, and taking them out again (the grid's destruction)
    // grows with the square of their number: minutes at a few thousand columns. A
    // well-mixed id spreads them.
    uint64_t id = (static_cast<uint64_t>(row) << 32) ^ static_cast<uint32_t>(column);
    id ^= id >> 33;
    id *= 0xFF51AFD7ED558CCDull;
    id ^= id >> 33;
    return createIndex(row, column, static_cast<quintptr>(id));
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_Rows; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_Columns; }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: return Text(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    return orientation == Qt::Horizontal ? ColumnHeader(section) : RowHeader(section);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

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
        header->setMinimumSectionSize(1);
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
    if (row < 1 || row > DataRows() || column < 1 || column > DataColumns())
        return;
    SetCursor(row, column);
    emit Clicked(row, column);
}

QRect Grid::CellRect(int row, int column) const { return visualRect(m_Model->index(row - 1, column - 1)); }

void Grid::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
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
    m_PressedRow = m_PressedColumn = -1;
}
