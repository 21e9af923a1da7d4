/*
 * Stores the grid's texts and answers the view's queries for them, counting rows and columns from
 * 0. A setter that really changes a text marks what is dirty and queues at most one zero-delay
 * timer; Flush then reports what has been gathered since. Resize replaces all the texts and is
 * reported as a model reset, not through Flush. Reads outside the table give an empty string and
 * writes there are dropped.
 */
#include "ui/pages/GridModel.h"

#include <QTimer>

#include <algorithm>

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::Resize(int rows, int columns)
{
    beginResetModel();
    m_Rows = std::max(0, rows);
    m_Columns = std::max(0, columns);
    // Both factors are widened before the multiplication, so a large table does not overflow int.
    m_Cells.assign(static_cast<size_t>(m_Rows) * static_cast<size_t>(m_Columns), QString());
    m_ColumnHeaders.assign(static_cast<size_t>(m_Columns), QString());
    m_RowHeaders.assign(static_cast<size_t>(m_Rows), QString());
    // The reset makes the view read everything again, so older marks are dropped; a timer already
    // queued stays pending and finds nothing to report unless new changes arrive.
    m_DirtyBottom = m_DirtyRight = -1;
    m_ColumnHeadersDirty = m_RowHeadersDirty = false;
    endResetModel();
}

void GridModel::Touch(int row, int column)
{
    // A negative m_DirtyBottom means no cell is marked. Later cells stretch the rectangle: (2, 5)
    // and then (4, 1) give rows 2 to 4 and columns 1 to 5, including cells that did not change.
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
    // Headers have only a flag each, so one changed title reports the whole header.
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
    // With 10 columns, cell (2, 3) is element 23.
    QString& cell = m_Cells[static_cast<size_t>(row) * static_cast<size_t>(m_Columns) + static_cast<size_t>(column)];
    // An unchanged text marks nothing, so refilling the grid with the same texts causes no report.
    if (cell == text)
        return;
    cell = text;
    Touch(row, column);
}

void GridModel::SetColumnHeader(int column, const QString& text)
{
    // The range checks come first because the comparison indexes the vector.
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
    // These steps must give the same id for the same cell each time, since Qt compares the id when
    // it compares two indexes. The id is not read back here: row and column come from the index
    // itself.
    id ^= id >> 33;
    id *= 0xFF51AFD7ED558CCDull;
    id ^= id >> 33;
    return createIndex(row, column, static_cast<quintptr>(id));
}

// Cells have no children, which makes the model a flat table.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_Rows; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_Columns; }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip carries the whole text, which the cell may show shortened.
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
