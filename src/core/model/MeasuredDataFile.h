#pragma once
// Measured pairs from their text form: a data grid's cells, or a measured-data file read
// into such a grid, converted into the measured-data table.

#include <string>
#include <vector>

#include "io/CsvMeasuredData.h"
#include "io/StringGrid.h"
#include "model/Configuration.h"
#include "model/TableData.h"

namespace quenlox {

/// The pairs in their order into `measured`, which is cleared first and enlarged when it
/// holds fewer rows.
void StoreGridPairs(const std::vector<TGridPair>& pairs, TTableData& measured);

/// Converts a data grid into `measured`: sorts it, skips rows with an empty cell,
/// normalises and writes back each cell, reads the temperature leniently (it stays in the
/// input units) and the resistance with its K/M multiplier (ohms). The table is cleared
/// first and enlarged when more rows are readable than it holds. Raises "Incorrect value
/// at [%d, %d] cell" for a bad cell. Returns whether at least one pair was read.
bool ReadMeasuredDataGrid(TStringGrid& dataGrid, TTableData& measured, char decimalSeparator);

/// The pairs of a data grid just read from the file `path` (row r is the file's line
/// r + 1), in the file's order, as the conversion reads them: a cell that does not
/// convert, or a pair MeasuredPairProblem refuses (temperatures in the input units,
/// `fahrenheit`), raises "PATH:LINE: message" with the cell's message or the pair's,
/// which name the value. Rows with an empty cell are passed over, as the conversion does.
void CheckMeasuredDataFile(const TStringGrid& grid, const std::string& path, bool fahrenheit,
                           char decimalSeparator);

/// The cells alone of such a grid, as CheckMeasuredDataFile reads them: for a file whose
/// pairs someone else checks (an R-T table).
void CheckDataFileCells(const TStringGrid& grid, const std::string& path, char decimalSeparator);

/// A measured-data file into `measured`: the file is read as the page loads it (resistances
/// in the units its title names, converted to ohms), the configuration switched to the
/// table form and the rows converted. Returns the file's rows as the data grid then holds
/// them (sorted, normalised). Raises the load's messages, CheckMeasuredDataFile's, and "Not
/// enough data to approximate Steinhart-Hart coefficients." when fewer than 3 pairs were
/// read.
TStringGrid LoadMeasuredDataFile(const std::string& path, TThermistorConfiguration& configuration,
                                 TTableData& measured, char decimalSeparator);

}  // namespace quenlox
