#pragma once
// The measured-data file: a comma-separated file of temperature / resistance pairs read
// into the data grid, its resistances in ohms.
//
// The title of the resistance column (row 0, column 1) may name the unit of the numbers
// below it: "kOhm", "KOhm", "kohm", "kΩ" (kilo-ohms) or "MOhm", "MΩ" (mega-ohms; the
// capital M only, since "mOhm" is milli-ohms, which is not scaled). A bare number in such
// a column is converted to ohms when read and written back in the shortest general form
// with the locale's decimal separator, so the grid shows ohms and a save writes ohms; a
// cell with its own K or M multiplier, an empty cell and a cell that is not a number are
// left as they are (the conversion of the grid reports a bad cell).

#include <string>
#include <string_view>
#include <vector>

#include "io/StringGrid.h"

namespace quenlox {

/// 1000 for a kilo-ohm title, 1000000 for a mega-ohm title, otherwise 1.
long double ResistanceTitleMultiplier(std::string_view title);

/// Converts the bare numbers of column 1 (rows 1..) by the multiplier its title names.
void ConvertResistancesToOhms(TStringGrid& grid, char decimalSeparator);

/// ReadCsvText of a measured-data text (two columns at least), resistances in ohms.
TStringGrid ReadMeasuredDataCsvText(std::string_view text, char decimalSeparator);
/// LoadCsvFile of a measured-data file (two columns at least), resistances in ohms; raises
/// the messages of LoadCsvFile.
TStringGrid LoadMeasuredDataCsvFile(const std::string& path, char decimalSeparator);

/// One pair of a measured-data grid: the temperature as written (in the data's units), the
/// resistance in ohms, and the grid row it was read from (row 0 holds the titles, so a file's
/// line is the row + 1).
struct TGridPair {
    long double Temperature = 0;
    long double Resistance = 0;
    int Row = 0;
};

/// The pairs of rows 1.. whose two cells are both filled, in the grid's order: each cell is
/// normalised to the decimal point and written back, the temperature read leniently, the
/// resistance with its K/M multiplier. Raises "Incorrect value at [%d, %d] cell" for a cell
/// that does not convert.
std::vector<TGridPair> ReadGridPairs(TStringGrid& grid, char decimalSeparator);

}  // namespace quenlox
