/*
 * Checks a grid whose rows each hold their own number of cells, while the column count follows the
 * widest one. Reading beyond what a row holds gives an empty text, so callers see a full
 * rectangle.
 */
#include "io/StringGrid.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlox {
namespace {

TEST(StringGrid, AWideRowHoldsOnlyItsOwnCells) {
    TStringGrid grid(1000, 2);
    grid.SetCell(9999, 3, "far");
    grid.SetCell(5000, 4, "");  // widens without being held
    EXPECT_EQ(grid.ColumnCount(), 10000);
    // Row 3 holds 10000 cells and the other 999 rows hold 2 each, 11998 in all.
    EXPECT_EQ(grid.HeldCellCount(), 999u * 2 + 10000);
    EXPECT_EQ(grid.Cell(9999, 3), "far");
    EXPECT_EQ(grid.Cell(9999, 2), "");
    EXPECT_EQ(grid.Cell(1, 4), "");

    grid.InsertRow(1);
    grid.SetRowCount(1002);
    // New rows start with the 2 columns given at construction, not with the widened count of
    // 10000.
    EXPECT_EQ(grid.Row(1).size(), 2u);
    EXPECT_EQ(grid.Row(1001).size(), 2u);
    EXPECT_EQ(grid.Cell(9999, 4), "far");  // moved down by the inserted row
}

TEST(StringGrid, EqualityComparesCellsNotHowTheyAreHeld) {
    TStringGrid narrow(2, 2);
    narrow.SetCell(3, 1, "x");
    TStringGrid wide(2, 4);
    wide.SetCell(3, 1, "x");
    EXPECT_EQ(narrow, wide);
    wide.SetCell(2, 0, "y");
    EXPECT_FALSE(narrow == wide);
    // No cell differs here, but the column counts do.
    EXPECT_FALSE(TStringGrid(2, 2) == TStringGrid(2, 3));
}

TEST(StringGrid, ResizeSetsEveryRowToTheNewWidth) {
    TStringGrid grid(2, 2);
    grid.SetCell(5, 0, "gone");
    grid.SetCell(1, 1, "kept");
    grid.Resize(3, 3);
    EXPECT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.HeldCellCount(), 9u);
    EXPECT_EQ(grid.Cell(5, 0), "");
    EXPECT_EQ(grid.Cell(1, 1), "kept");
}

}  // namespace
}  // namespace quenlox
