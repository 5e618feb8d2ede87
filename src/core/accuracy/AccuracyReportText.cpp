/*
 * Renders a finished accuracy report as text, either as `name: value` lines or as a CSV table with
 * one line per table row. Both take their real numbers through ReportNumber, so a figure reads the
 * same in either, but a missing error is "none" in the lines and an empty cell in the CSV. The
 * string-returning form of the lines runs the sink-based writer with a sink that appends, which
 * keeps the two identical.
 */
#include "accuracy/AccuracyReportText.h"

#include <optional>
#include <string_view>
#include <vector>

#include "util/RealFormat.h"

namespace quenlox {

namespace {

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

}  // namespace

std::string ReportNumber(long double value) {
    // 17 significant digits are enough to tell any two doubles apart; a wider long double may lose
    // its last digits.
    return FormatSignificant(value, 17);
}

std::string ReportNumber(const std::optional<long double>& value) {
    return value ? ReportNumber(*value) : std::string("none");
}

void AppendReportLine(std::string& text, std::string_view name, std::string_view value) {
    text += name;
    text += ": ";
    text += value;
    text += '\n';
}

namespace {

/// The rows non_monotonic_rows lists; "..." stands for those after them.
constexpr std::size_t kListedRows = 20;

/// "non_monotonic_rows: " and the first kListedRows rows, blank-separated.
void AppendRowsLine(std::string& text, const std::vector<int>& rows) {
    text += "non_monotonic_rows: ";
    // With 23 rows this writes the first 20, and the check after the loop adds " ..." for the
    // other three.
    for (std::size_t i = 0; i < rows.size() && i < kListedRows; ++i) {
        if (i > 0)
            text += ' ';
        text += std::to_string(rows[i]);
    }
    if (rows.size() > kListedRows)
        text += " ...";
    text += '\n';
}

}  // namespace

void WriteAccuracyReportLines(const TAccuracyReport& report, const TTextSink& sink) {
    // MaxErrorAt and RmsError are plain numbers that default to 0, so MaxError decides for them
    // too; otherwise a report without codes would read as a perfect one.
    const bool errors = report.MaxError.has_value();
    std::string text;
    AppendReportLine(text, "rows", std::to_string(report.Rows));
    AppendReportLine(text, "codes", std::to_string(report.Codes.size()));
    AppendReportLine(text, "max_error", ReportNumber(report.MaxError));
    AppendReportLine(text, "max_error_at", errors ? ReportNumber(report.MaxErrorAt) : "none");
    AppendReportLine(text, "rms_error", errors ? ReportNumber(report.RmsError) : "none");
    AppendReportLine(text, "max_error_centi", ReportNumber(report.MaxErrorCenti));
    AppendReportLine(text, "max_degrees_per_count", ReportNumber(report.MaxDegreesPerCount));
    AppendReportLine(text, "clamped_rows", std::to_string(report.ClampedRows.size()));
    AppendReportLine(text, "monotonic", YesNo(report.Monotonic));
    AppendReportLine(text, "repeated_codes", std::to_string(report.RepeatedCodes));
    if (!report.Monotonic)
        AppendRowsLine(text, report.NonMonotonicRows);
    AppendReportLine(text, "extrapolated", YesNo(report.Extrapolated));
    if (report.Extrapolated) {
        AppendReportLine(text, "extrapolated_below", ReportNumber(report.ExtrapolatedBelow));
        AppendReportLine(text, "extrapolated_above", ReportNumber(report.ExtrapolatedAbove));
    }
    AppendReportLine(text, "shape", ShapeName(report.Shape));
    AppendReportLine(text, "table_bytes", std::to_string(report.TableBytes));
    // The view points into a local string, so a sink that keeps the text must copy it.
    sink(text);
}

std::string AccuracyReportLines(const TAccuracyReport& report) {
    std::string text;
    WriteAccuracyReportLines(report, [&text](std::string_view piece) { text += piece; });
    return text;
}

std::string AccuracyRowsCsvText(const TAccuracyReport& report, const TExtraRowColumns& extra) {
    std::string text = "temperature,code,stored_code,degrees_per_count,max_error";
    for (const std::string& title : extra.Titles) text += ',' + title;
    text += "\r\n";
    for (std::size_t i = 0; i < report.RowData.size(); ++i) {
        // RowData builds each row on demand and returns it by value; binding it to a const
        // reference keeps it alive until the end of the loop body.
        const TRowAccuracy& row = report.RowData[i];
        text += ReportNumber(row.Temperature) + ',' + ReportNumber(row.Code) + ',' +
                std::to_string(row.StoredCode) + ',' + ReportNumber(row.DegreesPerCount) + ',';
        // The comma before this cell is already written, so a row without an error still has its
        // column and the extra cells stay aligned.
        if (row.MaxError)
            text += ReportNumber(*row.MaxError);
        if (extra.AppendCells)
            extra.AppendCells(text, row);
        text += "\r\n";
    }
    return text;
}

}  // namespace quenlox
