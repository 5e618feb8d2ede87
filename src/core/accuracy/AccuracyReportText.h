#pragma once
// The accuracy report as text: the `name: value` lines quenlox-cli report prints and the
// per-row table its --csv option writes. Numbers are "%.17g" whatever the locale;
// temperatures and errors are in the result units.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accuracy/AccuracyReport.h"
#include "io/TextFile.h"

namespace quenlox {

/// A number as the report's lines write it, "%.17g" whatever the locale; "none" for nothing.
std::string ReportNumber(long double value);
std::string ReportNumber(const std::optional<long double>& value);
/// Appends the line "name: value\n".
void AppendReportLine(std::string& text, std::string_view name, std::string_view value);

/// One "name: value\n" line each, in this order: rows (the table's entries), codes,
/// max_error, max_error_at, rms_error (the three "none" when no code lies in the range),
/// max_error_centi ("none" without the integer lookup), max_degrees_per_count, clamped_rows
/// (their number), monotonic (yes | no), repeated_codes (rows repeating the code before;
/// when not monotonic, non_monotonic_rows: the first 20 row indexes, blank-separated, then
/// "..." when there are more), extrapolated (yes | no; when yes, extrapolated_below and
/// extrapolated_above), shape (uniform | breakpoints | indexed), table_bytes.
std::string AccuracyReportLines(const TAccuracyReport& report);
/// The same text given to `sink`.
void WriteAccuracyReportLines(const TAccuracyReport& report, const TTextSink& sink);

/// Columns that follow the report's own in its per-row table: their titles, and the cells
/// of a row appended to its line (each with its leading comma).
struct TExtraRowColumns {
    std::vector<std::string> Titles;
    std::function<void(std::string& line, const TRowAccuracy& row)> AppendCells;
};

/// "temperature,code,stored_code,degrees_per_count,max_error" (then the extra columns) and
/// one line per row, CR LF line ends; max_error is empty for a row without a code.
std::string AccuracyRowsCsvText(const TAccuracyReport& report, const TExtraRowColumns& extra = {});

}  // namespace quenlox
