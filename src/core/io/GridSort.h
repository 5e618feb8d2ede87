#pragma once
// Ordering of the data grid's rows by their temperature cell.

#include "io/StringGrid.h"

namespace quenlox {

/// Sorts rows 1.. of the grid ascending by the numeric value of column 0 (read leniently
/// after decimal normalisation; a malformed number counts as 0); rows with an empty
/// temperature go last; rows of equal temperature keep their order. Row 0 stays first.
void SortGridByTemperature(TStringGrid& grid, char decimalSeparator);

}  // namespace quenlox
