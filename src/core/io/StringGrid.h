#pragma once
// A grid of cell texts: what the data grid, the coefficient grid and the results grid
// hold. The core reads, normalises, sorts and saves it; the GUI only displays it.

#include <string>
#include <vector>

namespace quenlox {

class TStringGrid {
  public:
    TStringGrid() = default;
    TStringGrid(int rowCount, int columnCount) { Resize(rowCount, columnCount); }

    int RowCount() const { return static_cast<int>(FCells.size()); }
    int ColumnCount() const { return FColumnCount; }
    /// Keeps the texts of the cells that remain; new cells are empty.
    void Resize(int rowCount, int columnCount);
    void SetRowCount(int rowCount) { Resize(rowCount, FColumnCount); }

    /// Cell (column, row), row 0 being the title row. Outside the grid: an empty text to
    /// read; writing widens the grid.
    const std::string& Cell(int column, int row) const;
    void SetCell(int column, int row, std::string text);

    std::vector<std::string>& Row(int row) { return FCells[static_cast<std::size_t>(row)]; }
    const std::vector<std::string>& Row(int row) const {
        return FCells[static_cast<std::size_t>(row)];
    }
    void InsertRow(int row);
    void DeleteRow(int row);
    /// Empties every cell, the title row included; the size stays.
    void ClearCells();

    bool operator==(const TStringGrid&) const = default;

  private:
    std::vector<std::vector<std::string>> FCells;
    int FColumnCount = 0;
};

}  // namespace quenlox
