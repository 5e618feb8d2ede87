/*
 * Implements a grid whose rows are separate vectors that may differ in length. Cell() and the
 * comparison treat a cell that is not held as empty, so callers need not know how wide a row
 * really is. The logical width, FColumnCount, is tracked apart from the vectors: writes can raise
 * it, and only Resize() lowers it.
 */
#include "io/StringGrid.h"

#include <algorithm>

namespace quenlox {

namespace {
const std::string kEmptyCell;
}

// Rows wider than the new base are cut, so no held cell lies beyond FColumnCount afterwards.
// Negative sizes count as 0.
void TStringGrid::Resize(int rowCount, int columnCount) {
    FBaseColumns = std::max(columnCount, 0);
    FColumnCount = FBaseColumns;
    FCells.resize(static_cast<std::size_t>(std::max(rowCount, 0)));
    for (auto& row : FCells) row.resize(static_cast<std::size_t>(FBaseColumns));
}

void TStringGrid::SetRowCount(int rowCount) {
    FCells.resize(static_cast<std::size_t>(std::max(rowCount, 0)),
                  std::vector<std::string>(static_cast<std::size_t>(FBaseColumns)));
}

// The reference points into the grid or to the shared empty text; changing the grid may invalidate
// it.
const std::string& TStringGrid::Cell(int column, int row) const {
    if (row < 0 || row >= RowCount() || column < 0)
        return kEmptyCell;
    const auto& cells = FCells[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : kEmptyCell;
}

void TStringGrid::SetCell(int column, int row, std::string text) {
    if (column < 0 || row < 0)
        return;
    // Rows are added before the text is looked at, so an empty text still extends the grid: on a 1
    // x 2 grid, SetCell(5, 3, "") gives 4 rows and 6 columns but holds 8 cells.
    if (row >= RowCount())
        SetRowCount(row + 1);
    auto& cells = FCells[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= cells.size()) {
        FColumnCount = std::max(FColumnCount, column + 1);
        if (text.empty())
            return;  // it reads empty without being held
        cells.resize(static_cast<std::size_t>(column) + 1);
    }
    cells[static_cast<std::size_t>(column)] = std::move(text);
}

void TStringGrid::InsertRow(int row) {
    row = std::clamp(row, 0, RowCount());
    FCells.insert(FCells.begin() + row,
                  std::vector<std::string>(static_cast<std::size_t>(FBaseColumns)));
}

void TStringGrid::DeleteRow(int row) {
    if (row < 0 || row >= RowCount())
        return;
    FCells.erase(FCells.begin() + row);
}

void TStringGrid::ClearCells() {
    for (auto& row : FCells)
        for (auto& cell : row) cell.clear();
}

std::size_t TStringGrid::HeldCellCount() const {
    std::size_t count = 0;
    for (const auto& row : FCells) count += row.size();
    return count;
}

bool TStringGrid::operator==(const TStringGrid& other) const {
    if (RowCount() != other.RowCount() || ColumnCount() != other.ColumnCount())
        return false;
    for (int row = 0; row < RowCount(); ++row) {
        // Past the longer of the two rows both sides read empty, so the comparison can stop there.
        const int held = static_cast<int>(std::max(Row(row).size(), other.Row(row).size()));
        for (int column = 0; column < held; ++column)
            if (Cell(column, row) != other.Cell(column, row))
                return false;
    }
    return true;
}

}  // namespace quenlox
