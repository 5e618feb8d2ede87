/*
 * Builds finished messages from the templates in Messages.h. A Format function turns its numbers
 * into text, puts the values in the order of the template's fields and hands them to FillFields,
 * which does the replacing for all of them. Reals go through RealText, time limits through
 * SecondsText and sizes through FormatByteSize, so a kind of value looks the same wherever it
 * appears. The views passed on may point to temporary strings, which is sound because FillFields
 * copies them into its result before the full expression ends.
 */
#include "util/Messages.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>

#include "util/RealFormat.h"

namespace quenlox::msg {

// Works in one pass from left to right and does not scan inserted text again, so a file name or
// formula text holding "%s" comes out unchanged. The number of values is not checked against the
// fields: surplus fields stay in the message as "%s" or "%d", and surplus values are dropped.
std::string FillFields(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    // The 32 extra bytes are only a first guess to save reallocations; longer values still fit, as
    // the string grows.
    out.reserve(format.size() + 32);
    auto next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Both letters mean the same here, so %d takes ready text too. The bound on i + 1 lets a
        // text end in "%", and a "%" before another character, as in "1% or", is copied as it
        // stands.
        const bool field = format[i] == '%' && i + 1 < format.size() &&
                           (format[i + 1] == 's' || format[i + 1] == 'd');
        if (field && next != values.end()) {
            out += *next++;
            // Skips the letter of the field; the loop's own step has only passed the percent sign.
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

std::string FormatNotFiniteValue(std::string_view text) {
    return FillFields(kNotFiniteValueFormat, {"'" + std::string(text) + "'"});
}

// The parameters come column first but the text names the row first. Only the column is shifted,
// because the title row already makes the grid row count from 1: column 0, row 3 gives "Incorrect
// value at row 3, column 1".
std::string FormatIncorrectCell(int column, int row) {
    return FillFields(kIncorrectCellFormat, {std::to_string(row), std::to_string(column + 1)});
}

std::string FormatSweepField(std::string_view field, std::string_view reason) {
    return FillFields(kSweepFieldFormat, {field, reason});
}

std::string FormatProjectPlace(std::string_view file, int line, int column,
                               std::string_view message) {
    return FillFields(kProjectPlaceFormat,
                      {file, std::to_string(line), std::to_string(column), message});
}

std::string FormatOptionValue(std::string_view option, std::string_view message) {
    return FillFields(kOptionValueFormat, {option, message});
}

std::string FormatFileLine(std::string_view file, int line, std::string_view message) {
    return FillFields(kFileLineFormat, {file, std::to_string(line), message});
}

std::string FormatIncorrectCoefficient(std::string_view name) {
    return FillFields(kIncorrectCoefficientFormat, {name});
}

std::string FormatIncorrectInput(std::string_view name) {
    return FillFields(kIncorrectInputFormat, {name});
}

std::string FormatDataFolderNotFound(std::string_view beside, std::string_view shared) {
    return FillFields(kDataFolderNotFoundFormat, {beside, shared});
}

std::string FormatCannotOpenFile(std::string_view path, std::string_view reason) {
    return FillFields(kCannotOpenFileFormat, {path, reason});
}

std::string FormatBadInputFile(std::string_view path, std::string_view reason) {
    return FillFields(kBadInputFileFormat, {path, reason});
}

std::string FormatCannotCreateFile(std::string_view path, std::string_view reason) {
    return FillFields(kCannotCreateFileFormat, {path, reason});
}

std::string FormatCentiMinimumNotWhole(std::string_view minimum) {
    return FillFields(kCentiMinimumNotWholeFormat, {minimum});
}

std::string FormatCentiStepNotWhole(std::string_view step) {
    return FillFields(kCentiStepNotWholeFormat, {step});
}

std::string FormatCentiOutOfRange(std::string_view temperature) {
    return FillFields(kCentiOutOfRangeFormat, {temperature});
}

std::string FormatShapedTableMissing(std::string_view shape,
                                     std::optional<std::string_view> givenShape) {
    // Filled in two steps, since the second field is itself a template or a fixed phrase. With the
    // shapes indexed and breakpoints the message ends in "was given a table of the shape
    // breakpoints".
    const std::string given = givenShape ? FillFields(kShapedTableOfShapeFormat, {*givenShape})
                                         : std::string(kNoShapedTable);
    return FillFields(kShapedTableMissingFormat, {shape, given});
}

std::string FormatShapedCodesNotRising(std::size_t entry, std::int64_t code, std::int64_t before) {
    return FillFields(kShapedCodesNotRisingFormat,
                      {std::to_string(entry), std::to_string(code), std::to_string(before)});
}

std::string FormatShapedCodeOutOfType(std::int64_t code, std::string_view type) {
    return FillFields(kShapedCodeOutOfTypeFormat, {std::to_string(code), type});
}

std::string FormatShapedFirstCodeNotMultiple(std::int64_t code, std::int64_t step) {
    return FillFields(kShapedFirstCodeNotMultipleFormat,
                      {std::to_string(code), std::to_string(step)});
}

std::string FormatTargetErrorNotPositive(std::string_view target) {
    return FillFields(kTargetErrorNotPositiveFormat, {target});
}

std::string FormatTargetErrorUnreachable(std::string_view target, std::string_view best,
                                         std::string_view step) {
    return FillFields(kTargetErrorUnreachableFormat, {target, best, step});
}

std::string FormatFormulaNotMonotonic(std::string_view temperature) {
    return FillFields(kFormulaNotMonotonicFormat, {temperature});
}

std::string FormatEntriesOutOfRange(std::string_view min, std::string_view max,
                                    std::string_view entries) {
    return FillFields(kEntriesOutOfRangeFormat, {min, max, entries});
}

std::string FormatEntriesBeyondCodes(std::string_view entries, std::string_view codes) {
    return FillFields(kEntriesBeyondCodesFormat, {entries, codes});
}

// The limit is passed before the refused shift, as the text reads "between 0 and 7, not 9" for 7
// and 9.
std::string FormatIndexShiftOutOfRange(std::string_view max, std::string_view shift) {
    return FillFields(kIndexShiftOutOfRangeFormat, {max, shift});
}

std::string FormatBreakpointsTargetUnreachable(std::string_view codes, std::string_view target,
                                               std::string_view limit) {
    return FillFields(kBreakpointsTargetUnreachableFormat, {codes, target, limit});
}

std::string FormatIndexedTargetUnreachable(std::string_view target, std::string_view limit) {
    return FillFields(kIndexedTargetUnreachableFormat, {target, limit});
}

std::string FormatByteSize(std::size_t bytes) {
    // 1 shifted left by 20 is 1048576 bytes.
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::string exact = std::to_string(bytes) + " bytes";
    // Zero divides evenly too and would otherwise read "0 MiB (0 bytes)". A size of 1.5 MiB,
    // 1572864 bytes, leaves a remainder and is given in bytes alone, so no rounded figure is
    // shown.
    if (bytes == 0 || bytes % kMiB != 0)
        return exact;
    return std::to_string(bytes / kMiB) + " MiB (" + exact + ")";
}

std::string FormatFileTooLarge(std::size_t limitBytes) {
    return FillFields(kFileTooLargeFormat, {FormatByteSize(limitBytes)});
}

std::string FormatTooManyCells(std::size_t limit) {
    return FillFields(kTooManyCellsFormat, {std::to_string(limit)});
}

std::string FormatNotCIdentifier(std::string_view identifier) {
    return FillFields(kNotCIdentifierFormat, {identifier});
}

std::string FormatBaseNameNotIncludable(std::string_view baseFileName) {
    return FillFields(kBaseNameNotIncludableFormat, {baseFileName});
}

std::string FormatNotRegularTarget(std::string_view path) {
    return FillFields(kNotRegularTargetFormat, {path});
}

std::string FormatCFilesSaved(std::string_view hFile, std::string_view cFile) {
    return FillFields(kCFilesSavedFormat, {hFile, cFile});
}

// The name is inserted as passed, with no percent signs added, so they show only if the caller
// includes them.
std::string FormatUnknownPlaceholder(std::string_view path, int line, std::string_view name) {
    return FillFields(kUnknownPlaceholderFormat, {path, std::to_string(line), name});
}

std::string FormatUnusableSaveRecord(std::string_view record, std::string_view reason) {
    return FillFields(kUnusableSaveRecordFormat, {record, reason});
}

std::string FormatBaseNameIsFolder(std::string_view baseFileName) {
    return FillFields(kBaseNameIsFolderFormat, {baseFileName});
}

std::string FormatBaseNameOnlyExtension(std::string_view baseFileName) {
    return FillFields(kBaseNameOnlyExtensionFormat, {baseFileName});
}

// Takes the field's name and its text already joined, because the template has a single field for
// both.
std::string FormatUnsafeCommentText(std::string_view fieldAndText) {
    return FillFields(kUnsafeCommentTextFormat, {fieldAndText});
}

std::string FormatWouldReplace(std::string_view role, std::string_view path,
                               std::string_view replacedRole, std::string_view replaced) {
    return FillFields(kWouldReplaceFormat, {role, path, replacedRole, replaced});
}

std::string FormatOutputIsInput(std::string_view output, std::string_view input) {
    return FillFields(kOutputIsInputFormat, {output, input});
}

std::string FormatUnexpectedError(std::string_view what) {
    return FillFields(kUnexpectedErrorFormat, {what});
}

std::string FormatSaveLockBusy(std::string_view lockPath, long long seconds) {
    return FillFields(kSaveLockBusyFormat, {lockPath, std::to_string(seconds)});
}

// The limit goes through FormatByteSize, so it reads like the one in the message about a file that
// is too large.
std::string FormatExpandedTextTooLarge(std::string_view placeholder, std::size_t limitBytes) {
    return FillFields(kExpandedTextTooLargeFormat, {placeholder, FormatByteSize(limitBytes)});
}

std::string FormatFilesSaved(std::string_view asmFile, std::string_view incFile,
                             std::string_view hFile, std::string_view cFile) {
    return FillFields(kFilesSavedFormat, {asmFile, incFile, hFile, cFile});
}

namespace {

/// The shortest text that reads back as `seconds`.
std::string SecondsText(double seconds) {
    // The shortest form of a double needs at most 24 characters, so 32 suffice and the error code
    // is not looked at. The result has no terminating zero, which is why the string is built from
    // both ends. 2.5 gives "2.5" and 30.0 gives "30", with a point in every locale.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
    return std::string(text, end);
}

}  // namespace

std::string FormatTimeLimitExceeded(std::string_view step, double seconds) {
    return FillFields(kTimeLimitExceededFormat, {step, SecondsText(seconds)});
}

std::string FormatSaveLockBusyTimeLimit(std::string_view lockPath, double seconds) {
    return FillFields(kSaveLockBusyTimeLimitFormat, {lockPath, SecondsText(seconds)});
}

std::string FormatBaseNameTooLong(std::string_view baseFileName, std::size_t limitBytes,
                                  std::size_t nameBytes) {
    return FillFields(kBaseNameTooLongFormat,
                      {baseFileName, std::to_string(limitBytes), std::to_string(nameBytes)});
}

std::string RealText(long double value) {
    // Values that are not finite are answered here, so FormatGeneral is called with finite ones
    // only. The sign of a NaN is not shown, that of an infinity is.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    return FormatGeneral(value);
}

std::string FormatAtOrBelowAbsoluteZero(long double temperature, char unit) {
    // Appended to both values, so the temperature and the limit carry the same unit letter.
    const std::string suffix = std::string(" ") + unit;
    // Both texts name the same point: -273.15 x 1.8 + 32 = -459.67. A unit other than 'F' gets the
    // Celsius number, though the suffix still shows the letter passed.
    const char* zero = unit == 'F' ? "-459.67" : "-273.15";
    return FillFields(kAtOrBelowAbsoluteZeroFormat,
                      {RealText(temperature) + suffix, zero + suffix});
}

std::string FormatFormulaErrorAtRow(std::string_view error, long double temperature, char unit,
                                    double resistance) {
    constexpr int kResistanceDigits = 6;
    // Unlike the message about absolute zero, this one writes the degree sign, and a unit other
    // than 'F' is shown as Celsius.
    const std::string place = RealText(temperature) + (unit == 'F' ? " \u00B0F" : " \u00B0C");
    return FillFields(kFormulaErrorAtRowFormat,
                      {error, place, FormatGeneralWidth(resistance, 0, kResistanceDigits, '.')});
}

std::string FormatSweepNoRows(long double min, long double max, long double step) {
    return FillFields(kSweepNoRowsFormat, {RealText(min), RealText(max), RealText(step)});
}

std::string FormatSweepTooManyRows(long double min, long double max, long double step,
                                   long double rows, long long limit) {
    // The first four values are reals and go through RealText; the limit is a whole number and is
    // written exactly.
    return FillFields(kSweepTooManyRowsFormat, {RealText(min), RealText(max), RealText(step),
                                                RealText(rows), std::to_string(limit)});
}

}  // namespace quenlox::msg
