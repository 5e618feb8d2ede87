/*
 * Sorts small two-column grids by the temperature in their first column and compares the whole
 * grid, so that a resistance parted from its temperature would show. The title row stays on top.
 * The letters in the second column mark where each row came from, which makes the order of equal
 * temperatures visible.
 */
#include "io/GridSort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlox {
namespace {

TStringGrid GridOf(const std::vector<std::vector<std::string>>& rows) {
    // Each inner list must have at least two entries, since both columns are read without a check.
    TStringGrid grid(static_cast<int>(rows.size()), 2);
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < 2; ++c) grid.SetCell(c, r, rows[static_cast<std::size_t>(r)][c]);
    return grid;
}

TEST(SortGridByTemperature, AscendingEmptyLastEqualOnesInOrder) {
    TStringGrid grid = GridOf({{"Temp, C", "Resistance, Ohm"},
                               {"30", "a"},
                               {"", "b"},
                               {"10", "c"},
                               {"-5,5", "d"},
                               {"20", "e"},
                               {"10", "f"},
                               {"", "g"}});
    // "-5,5" is read as -5.5 although the separator given is a point. The two rows with 10 stay in
    // the order c, f, and the empty ones in the order b, g.
    SortGridByTemperature(grid, '.');
    EXPECT_EQ(grid, GridOf({{"Temp, C", "Resistance, Ohm"},
                            {"-5,5", "d"},
                            {"10", "c"},
                            {"10", "f"},
                            {"20", "e"},
                            {"30", "a"},
                            {"", "b"},
                            {"", "g"}}));
}

TEST(SortGridByTemperature, ReadsEitherDecimalPointAndNeverFails) {
    TStringGrid grid = GridOf({{"T", "R"}, {"2,5", "a"}, {"1.2.3", "b"}, {"2.25", "c"}});
    SortGridByTemperature(grid, ',');
    EXPECT_EQ(grid.Cell(1, 1), "b");  // malformed counts as 0
    EXPECT_EQ(grid.Cell(1, 2), "c");
    EXPECT_EQ(grid.Cell(1, 3), "a");
}

}  // namespace
}  // namespace quenlox
