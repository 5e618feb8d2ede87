#include "accuracy/AccuracyReportText.h"

#include <optional>

#include "util/RealFormat.h"

namespace quenlox {

namespace {

std::string G17(long double value) {
    return FormatSignificant(value, 17);
}

std::string G17OrNone(const std::optional<long double>& value) {
    return value ? G17(*value) : std::string("none");
}

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

void Line(std::string& text, const char* name, const std::string& value) {
    text += name;
    text += ": ";
    text += value;
    text += '\n';
}

}  // namespace

std::string AccuracyReportLines(const TAccuracyReport& report) {
    const bool errors = report.MaxError.has_value();
    std::string text;
    Line(text, "rows", std::to_string(report.Rows));
    Line(text, "codes", std::to_string(report.Codes.size()));
    Line(text, "max_error", G17OrNone(report.MaxError));
    Line(text, "max_error_at", errors ? G17(report.MaxErrorAt) : "none");
    Line(text, "rms_error", errors ? G17(report.RmsError) : "none");
    Line(text, "max_error_centi", G17OrNone(report.MaxErrorCenti));
    Line(text, "max_degrees_per_count", G17(report.MaxDegreesPerCount));
    Line(text, "clamped_rows", std::to_string(report.ClampedRows.size()));
    Line(text, "monotonic", YesNo(report.Monotonic));
    if (!report.Monotonic) {
        std::string rows;
        for (const int row : report.NonMonotonicRows)
            rows += (rows.empty() ? "" : " ") + std::to_string(row);
        Line(text, "non_monotonic_rows", rows);
    }
    Line(text, "extrapolated", YesNo(report.Extrapolated));
    if (report.Extrapolated) {
        Line(text, "extrapolated_below", G17(report.ExtrapolatedBelow));
        Line(text, "extrapolated_above", G17(report.ExtrapolatedAbove));
    }
    return text;
}

std::string AccuracyRowsCsvText(const TAccuracyReport& report, const TExtraRowColumns& extra) {
    std::string text = "temperature,code,stored_code,degrees_per_count,max_error";
    for (const std::string& title : extra.Titles) text += ',' + title;
    text += "\r\n";
    for (std::size_t i = 0; i < report.RowData.size(); ++i) {
        const TRowAccuracy& row = report.RowData[i];
        text += G17(row.Temperature) + ',' + G17(row.Code) + ',' + std::to_string(row.StoredCode) +
                ',' + G17(row.DegreesPerCount) + ',';
        if (row.MaxError)
            text += G17(*row.MaxError);
        if (extra.AppendCells)
            extra.AppendCells(text, i);
        text += "\r\n";
    }
    return text;
}

}  // namespace quenlox
