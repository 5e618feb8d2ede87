#include "model/MeasuredDataFile.h"

#include "io/CsvMeasuredData.h"
#include "io/GridSort.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

int ReadableRowCount(const TStringGrid& grid) {
    int count = 0;
    for (int row = 1; row < grid.RowCount(); ++row)
        if (!grid.Cell(0, row).empty() && !grid.Cell(1, row).empty())
            ++count;
    return count;
}

/// The cell normalised and written back.
const std::string& NormalizeCell(TStringGrid& grid, int column, int row, char decimalSeparator) {
    grid.SetCell(column, row, NormalizeDecimalSeparator(grid.Cell(column, row), decimalSeparator));
    return grid.Cell(column, row);
}

long double ReadCell(TStringGrid& grid, int column, int row, char decimalSeparator) {
    const std::string& text = NormalizeCell(grid, column, row, decimalSeparator);
    try {
        return column == 0 ? StrToFloatLenient(text, decimalSeparator)
                           : StrToResistance(text, decimalSeparator);
    } catch (const Error&) {
        // The position names the cell as the user counts: data row, column from 1.
        throw Error(msg::FormatIncorrectCell(column, row), TTextPosition{row, column + 1});
    }
}

}  // namespace

bool ReadMeasuredDataGrid(TStringGrid& dataGrid, TTableData& measured, char decimalSeparator) {
    SortGridByTemperature(dataGrid, decimalSeparator);
    measured.Clear();
    const int readable = ReadableRowCount(dataGrid);
    if (!measured.Growable() && readable > measured.Capacity())
        measured.SetCapacity(readable);
    for (int row = 1; row < dataGrid.RowCount(); ++row) {
        if (dataGrid.Cell(0, row).empty() || dataGrid.Cell(1, row).empty())
            continue;
        const long double t = ReadCell(dataGrid, 0, row, decimalSeparator);
        const long double R = ReadCell(dataGrid, 1, row, decimalSeparator);
        measured.Add(static_cast<double>(t), static_cast<double>(R));
    }
    return measured.Count > 0;
}

TStringGrid LoadMeasuredDataFile(const std::string& path, TThermistorConfiguration& configuration,
                                 TTableData& measured, char decimalSeparator) {
    TStringGrid grid = LoadMeasuredDataCsvFile(path, decimalSeparator);
    ReadMeasuredDataGrid(grid, measured, decimalSeparator);
    if (measured.Count < 3)
        throw Error(std::string(msg::kNotEnoughData));
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    return grid;
}

}  // namespace quenlox
