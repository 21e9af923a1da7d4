#pragma once
// The texts of the Struct grid: rows x columns of cells and the header
// texts, kept in plain arrays and read by the view only for what it draws.
// Text changes reach the view as one change of the rectangle they cover, once
// control is back in the event loop, so that filling 50,000 cells costs one
// report. Its indexes carry a well-mixed id (see index()). UI thread.
#include <QAbstractTableModel>

#include <vector>

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent);

    void Resize(int rows, int columns);
    // Data cell (row, column), both 0-based; headers by their section.
    void SetText(int row, int column, const QString& text);
    void SetColumnHeader(int column, const QString& text);
    void SetRowHeader(int row, const QString& text);
    QString Text(int row, int column) const;
    QString ColumnHeader(int column) const;
    QString RowHeader(int row) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Reports the texts changed since the last report, as one rectangle and the headers.
    void Flush();
    void Touch(int row, int column);

    int m_Rows = 0;
    int m_Columns = 0;
    std::vector<QString> m_Cells;  // row-major
    std::vector<QString> m_ColumnHeaders;
    std::vector<QString> m_RowHeaders;
    bool m_FlushPending = false;
    int m_DirtyTop = 0, m_DirtyLeft = 0, m_DirtyBottom = -1, m_DirtyRight = -1;
    bool m_ColumnHeadersDirty = false;
    bool m_RowHeadersDirty = false;
};
