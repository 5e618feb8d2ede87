#include "accuracy/AccuracyReportText.h"

#include <charconv>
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

/// A few tens of kilobytes of text go to the sink at a time.
constexpr std::size_t kPieceBytes = 64 * 1024;

/// "non_monotonic_rows: " and the rows, blank-separated, given to `sink` in pieces: there
/// may be a row for every row of the table.
void WriteRowsLine(std::string& text, const std::vector<int>& rows, const TTextSink& sink) {
    text += "non_monotonic_rows: ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += ' ';
        char digits[16];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, rows[i]).ptr);
        if (text.size() >= kPieceBytes) {
            sink(text);
            text.clear();
        }
    }
    text += '\n';
}

}  // namespace

void WriteAccuracyReportLines(const TAccuracyReport& report, const TTextSink& sink) {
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
    if (!report.Monotonic)
        WriteRowsLine(text, report.NonMonotonicRows, sink);
    AppendReportLine(text, "extrapolated", YesNo(report.Extrapolated));
    if (report.Extrapolated) {
        AppendReportLine(text, "extrapolated_below", ReportNumber(report.ExtrapolatedBelow));
        AppendReportLine(text, "extrapolated_above", ReportNumber(report.ExtrapolatedAbove));
    }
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
        const TRowAccuracy& row = report.RowData[i];
        text += ReportNumber(row.Temperature) + ',' + ReportNumber(row.Code) + ',' +
                std::to_string(row.StoredCode) + ',' + ReportNumber(row.DegreesPerCount) + ',';
        if (row.MaxError)
            text += ReportNumber(*row.MaxError);
        if (extra.AppendCells)
            extra.AppendCells(text, i);
        text += "\r\n";
    }
    return text;
}

}  // namespace quenlox
