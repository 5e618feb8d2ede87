#pragma once
// A grid of cell texts: what the data grid, the coefficient grid and the results grid
// hold. The core reads, normalises, sorts and saves it; the GUI only displays it.
//
// Storage follows the cells actually present: every row holds the base width (the
// column count of the last Resize or of the constructor), and a row written beyond it
// holds cells up to its own last non-empty one, no further. ColumnCount() is the widest
// column written to, so one wide line widens the grid without costing the other rows
// anything, and empty cells beyond the base width cost nothing. Cells not held read as
// empty.

#include <string>
#include <vector>

namespace quenlox {

class TStringGrid {
  public:
    TStringGrid() = default;
    TStringGrid(int rowCount, int columnCount) { Resize(rowCount, columnCount); }

    int RowCount() const { return static_cast<int>(FCells.size()); }
    int ColumnCount() const { return FColumnCount; }
    /// Every row becomes exactly `columnCount` cells wide (the new base width): texts of
    /// the cells that remain are kept, new cells are empty.
    void Resize(int rowCount, int columnCount);
    /// Adds rows of the base width at the end or removes rows from the end; the other
    /// rows keep their cells.
    void SetRowCount(int rowCount);

    /// Cell (column, row), row 0 being the title row. Outside the grid: an empty text to
    /// read; writing widens that row (and the grid's column count) and adds rows as needed.
    const std::string& Cell(int column, int row) const;
    void SetCell(int column, int row, std::string text);

    /// The cells a row holds: at least the base width, fewer than ColumnCount() when
    /// another row is wider.
    std::vector<std::string>& Row(int row) { return FCells[static_cast<std::size_t>(row)]; }
    const std::vector<std::string>& Row(int row) const {
        return FCells[static_cast<std::size_t>(row)];
    }
    /// Inserts an empty row of the base width.
    void InsertRow(int row);
    void DeleteRow(int row);
    /// Empties every cell, the title row included; the size stays.
    void ClearCells();

    /// The cells held by all rows together.
    std::size_t HeldCellCount() const;

    /// Equal sizes and equal texts in every cell; how the cells are held does not count.
    bool operator==(const TStringGrid& other) const;

  private:
    std::vector<std::vector<std::string>> FCells;
    int FColumnCount = 0;
    int FBaseColumns = 0;
};

}  // namespace quenlox
