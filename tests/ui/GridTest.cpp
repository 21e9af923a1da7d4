// The grid widget: cells and headers addressed as the Struct page addresses
// them, pixel-exact column widths and row heights, and a mouse click that
// sets the cursor cell before it is reported.
#include "PageTestSupport.h"

#include "ui/pages/Grid.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(Grid, CellsHeadersAndSizes)
{
    ui_test::TestApp();
    Grid grid(nullptr);
    grid.setGeometry(0, 0, 482, 207);
    grid.SetGridSize(5, 3);
    EXPECT_EQ(grid.DataRows(), 5);
    EXPECT_EQ(grid.DataColumns(), 3);

    grid.SetCellText(0, 2, QStringLiteral("2"));
    grid.SetCellText(4, 0, QStringLiteral("Key"));
    grid.SetCellText(4, 2, QStringLiteral("F#"));
    EXPECT_EQ(grid.CellText(0, 2), QStringLiteral("2"));
    EXPECT_EQ(grid.CellText(4, 0), QStringLiteral("Key"));
    EXPECT_EQ(grid.CellText(4, 2), QStringLiteral("F#"));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2")) << "row 0 is the header row";
    EXPECT_EQ(grid.model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("Key"))
        << "column 0 is the header column";
    EXPECT_EQ(grid.model()->index(3, 1).data().toString(), QStringLiteral("F#"));
    EXPECT_EQ(grid.CellText(9, 9), QString()) << "outside the grid: nothing";

    grid.SetColumnWidth(0, 60);
    for (int c = 1; c <= 3; ++c)
        grid.SetColumnWidth(c, 7 + c);  // far below any style's default minimum
    grid.SetHeaderRowHeight(20);
    grid.SetRowHeight(30);
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(grid.ColumnWidth(0), 60);
    EXPECT_EQ(grid.verticalHeader()->width(), 60);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(grid.ColumnWidth(c), 7 + c);
    EXPECT_EQ(grid.horizontalHeader()->height(), 20);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(grid.RowHeight(r), 30);
    EXPECT_EQ(grid.columnWidth(2), 10) << "the last column is not stretched to the edge";
}

TEST(Grid, AClickMovesTheCursorThenReportsTheCell)
{
    ui_test::TestApp();
    Grid grid(nullptr);
    grid.setGeometry(0, 0, 482, 207);
    grid.SetGridSize(5, 4);
    for (int c = 1; c <= 4; ++c)
        grid.SetColumnWidth(c, 100);
    grid.show();
    QApplication::processEvents();

    int cursorRow = -1, cursorColumn = -1;
    std::vector<std::pair<int, int>> clicks;
    QObject::connect(&grid, &Grid::Clicked, [&](int row, int column) {
        cursorRow = grid.CursorRow();
        cursorColumn = grid.CursorColumn();
        clicks.emplace_back(row, column);
    });
    const QRect cell = grid.CellRect(3, 4);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(clicks, (std::vector<std::pair<int, int>>{{3, 4}}));
    EXPECT_EQ(cursorRow, 3) << "the cursor stands on the cell when the click is reported";
    EXPECT_EQ(cursorColumn, 4);

    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cell.center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.center().x(), 190));  // below the rows
    EXPECT_EQ(clicks.size(), 1u) << "only a left click on a data cell is reported";
}

// Quitting a 10,000-part project hung for minutes in the grid's destructor once a
// screen reader (or any accessibility client) had walked its cells: each cell the
// client saw is a persistent index, and taking 50,000 of them out again grew with the
// square of their number. The test has no clock: a regression shows as the test's time
// running out.
TEST(Grid, AWideGridAnAccessibilityClientWalkedGoesAtOnce)
{
    ui_test::TestApp();
    constexpr int kColumns = 10000;
    auto* grid = new Grid(nullptr);
    grid->setGeometry(0, 0, 482, 207);
    grid->SetGridSize(5, kColumns);
    for (int c = 1; c <= kColumns; ++c) {
        grid->SetCellText(0, c, QString::number(c));
        grid->SetColumnWidth(c, 60);
        for (int r = 1; r <= 5; ++r)
            grid->SetCellText(r, c, QStringLiteral("A"));
    }
    grid->show();
    QApplication::processEvents();

    // What the accessibility bridge does for a client that reads every cell.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->tableInterface()->columnCount(), kColumns);
    int cells = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (QAccessibleInterface* cell = table->tableInterface()->cellAt(r, c)) {
                ++cells;
                if (c == kColumns - 1 && r == 4) {
                    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("A"));
                }
            }
    EXPECT_EQ(cells, 5 * kColumns);
    delete grid;
}
