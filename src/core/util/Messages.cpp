#include "util/Messages.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>

#include "util/RealFormat.h"


namespace quenlox::msg {

std::string FillFields(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(format.size() + 32);
    auto next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const bool field = format[i] == '%' && i + 1 < format.size() &&
                           (format[i + 1] == 's' || format[i + 1] == 'd');
        if (field && next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string FormatNotValidFloat(std::string_view text) {
    return FillFields(kNotValidFloatFormat, {text});
}

std::string FormatIncorrectCell(int column, int row) {
    return FillFields(kIncorrectCellFormat, {std::to_string(column), std::to_string(row)});
}

std::string FormatIncorrectCoefficient(std::string_view name) {
    return FillFields(kIncorrectCoefficientFormat, {name});
}

std::string FormatCannotOpenFile(std::string_view path, std::string_view reason) {
    return FillFields(kCannotOpenFileFormat, {path, reason});
}

std::string FormatCannotCreateFile(std::string_view path, std::string_view reason) {
    return FillFields(kCannotCreateFileFormat, {path, reason});
}

std::string FormatFilesSaved(std::string_view asmFile, std::string_view incFile,
                             std::string_view hFile, std::string_view cFile) {
    return FillFields(kFilesSavedFormat, {asmFile, incFile, hFile, cFile});
}

std::string FormatTimeLimitExceeded(double seconds) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
    return FillFields(kTimeLimitExceededFormat, {std::string_view(text, end - text)});
}

std::string RealText(long double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    return FormatGeneral(value);
}

std::string FormatAtOrBelowAbsoluteZero(long double temperature, char unit) {
    const std::string suffix = std::string(" ") + unit;
    const char* zero = unit == 'F' ? "-459.67" : "-273.15";
    return FillFields(kAtOrBelowAbsoluteZeroFormat,
                      {RealText(temperature) + suffix, zero + suffix});
}

std::string FormatSweepNoRows(long double min, long double max, long double step) {
    return FillFields(kSweepNoRowsFormat,
                      {RealText(min), RealText(max), RealText(step)});
}

std::string FormatSweepTooManyRows(long double min, long double max, long double step,
                                   long double rows, long long limit) {
    return FillFields(kSweepTooManyRowsFormat,
                      {RealText(min), RealText(max), RealText(step),
                       RealText(rows), std::to_string(limit)});
}

}  // namespace quenlox::msg
