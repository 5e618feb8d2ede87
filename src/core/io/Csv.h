#pragma once
// The comma-separated file of the data grid and of the results grid.
//
// Writing: one line per grid row, title row first, each ended by CR LF; fields joined by
// ","; inside a field every double quote is doubled; an empty field is written as two
// double quotes; a field containing "," or a double quote is enclosed in double quotes.
//
// Reading: a UTF-8 byte-order mark at the very start is skipped; the separator is detected from the
// first two lines among , ; # tab | @ * - + &; quoted fields may contain the separator; every line
// fills one grid row, a line with more fields widens the grid, and the grid ends with exactly as
// many rows as lines.

#include <cstddef>
#include <string>
#include <string_view>

#include "io/StringGrid.h"

namespace quenlox {

/// The file text of a grid.
std::string WriteCsvText(const TStringGrid& grid);
/// Writes the grid to `path` atomically; raises "Cannot Create file " + path on failure.
void SaveCsvFile(const TStringGrid& grid, const std::string& path);

/// The separator of a file's first two lines; 0 when no candidate occurs at all.
char DetectCsvSeparator(std::string_view firstLine, std::string_view secondLine);
/// The most cells a grid read from a file may hold (each line holding at least the grid's
/// minimum width): a measured-data file's pairs, and a line of many fields beside them.
inline constexpr std::size_t kMaxCsvCells = std::size_t{1} << 20;

/// The grid of a file text; the grid has at least `minimumColumns` columns. Raises "It has
/// more than %s cells, more than a grid holds" when it would hold more than kMaxCsvCells.
TStringGrid ReadCsvText(std::string_view text, int minimumColumns);
/// Reads `path` into a grid; raises "Cannot open file " + path + ". " and the reason
/// when it cannot be opened (the system's reason), is not a regular file, exceeds
/// kMaxInputFileBytes (io/TextFile.h) or holds too many cells, and "Bad input file format
/// or filesystem error: "PATH". REASON" when reading fails.
TStringGrid LoadCsvFile(const std::string& path, int minimumColumns);

}  // namespace quenlox
