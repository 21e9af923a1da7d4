// The Struct page's grid at 1,000 to 10,000 parts (5 rows of cells each):
// filling it as the page does (sizes, header texts, cell texts, column
// widths), showing it, a walk over every cell through the accessibility
// interface (what a screen reader's bridge does for a client that reads the
// grid), and destroying it, as quitting does. Side by side with a table of one
// widget item per cell, the grid as it was, whose destruction after the walk
// grows with the square of the cells (run only up to a size that ends).
//
//   bench_struct_grid [largest item-table size, default 2000]
#include "ui/pages/Grid.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kRows = 5;

double Ms(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int Walk(QWidget* view)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    int cells = 0;
    if (table && table->tableInterface())
        for (int r = 0; r < table->tableInterface()->rowCount(); ++r)
            for (int c = 0; c < table->tableInterface()->columnCount(); ++c)
                cells += table->tableInterface()->cellAt(r, c) != nullptr;
    return cells;
}

void ModelGrid(int parts)
{
    Grid* grid = nullptr;
    const double fill = Ms([&] {
        grid = new ::Grid(nullptr);
        grid->setGeometry(0, 0, 482, 207);
        grid->SetGridSize(kRows, parts);
        for (int c = 1; c <= parts; ++c) {
            grid->SetCellText(0, c, QString::number(c));
            grid->SetColumnWidth(c, 60);
            for (int r = 1; r <= kRows; ++r)
                grid->SetCellText(r, c, QStringLiteral("1.00"));
        }
    });
    const double show = Ms([&] {
        grid->show();
        QApplication::processEvents();
    });
    int cells = 0;
    const double walk = Ms([&] { cells = Walk(grid); });
    const double destroy = Ms([&] { delete grid; });
    std::printf("| Grid (model) | %d | %.1f ms | %.1f ms | %.1f ms (%d cells) | %.1f ms |\n", parts, fill, show, walk,
                cells, destroy);
}

void ItemTable(int parts)
{
    QTableWidget* table = nullptr;
    const double fill = Ms([&] {
        table = new QTableWidget(nullptr);
        table->setGeometry(0, 0, 482, 207);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->setRowCount(kRows);
        table->setColumnCount(parts);
        for (int c = 0; c < parts; ++c) {
            table->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::number(c + 1)));
            table->setColumnWidth(c, 60);
            for (int r = 0; r < kRows; ++r)
                table->setItem(r, c, new QTableWidgetItem(QStringLiteral("1.00")));
        }
    });
    const double show = Ms([&] {
        table->show();
        QApplication::processEvents();
    });
    int cells = 0;
    const double walk = Ms([&] { cells = Walk(table); });
    const double destroy = Ms([&] { delete table; });
    std::printf("| item per cell (before) | %d | %.1f ms | %.1f ms | %.1f ms (%d cells) | %.1f ms |\n", parts, fill,
                show, walk, cells, destroy);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int largestItemTable = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::printf("| grid | parts | fill | show | accessibility walk | destroy |\n|---|---|---|---|---|---|\n");
    for (int parts : {1000, 2000, 10000}) {
        ModelGrid(parts);
        if (parts <= largestItemTable)
            ItemTable(parts);
    }
    return 0;
}
