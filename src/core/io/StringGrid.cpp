#include "io/StringGrid.h"

#include <algorithm>

namespace quenlox {

namespace {
const std::string kEmptyCell;
}

void TStringGrid::Resize(int rowCount, int columnCount) {
    FColumnCount = std::max(columnCount, 0);
    FCells.resize(static_cast<std::size_t>(std::max(rowCount, 0)));
    for (auto& row : FCells) row.resize(static_cast<std::size_t>(FColumnCount));
}

const std::string& TStringGrid::Cell(int column, int row) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= FColumnCount)
        return kEmptyCell;
    return FCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TStringGrid::SetCell(int column, int row, std::string text) {
    if (column < 0 || row < 0)
        return;
    if (row >= RowCount() || column >= FColumnCount)
        Resize(std::max(row + 1, RowCount()), std::max(column + 1, FColumnCount));
    FCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
}

void TStringGrid::InsertRow(int row) {
    row = std::clamp(row, 0, RowCount());
    FCells.insert(FCells.begin() + row,
                  std::vector<std::string>(static_cast<std::size_t>(FColumnCount)));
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

}  // namespace quenlox
