/*
 * Copies a table into two parallel arrays, temperatures and unrounded codes, and renders them on
 * demand as grid cells, chart values and comma-separated text. Codes are reduced to the element
 * type only when a cell, chart point or file row is made, so a code that cannot be rounded raises
 * at that moment. Screen cells use a number of decimals worked out once from the whole column,
 * while the stored grid and the file keep two. The file text passes through a sink in pieces,
 * which saving first collects into one string.
 */
#include "codegen/Results.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

#include "codegen/TableFormat.h"
#include "io/Csv.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

constexpr int kResultsTemperatureWidth = 6;
constexpr int kResultsTemperatureDecimals = 2;

}  // namespace

std::string_view ResultsTemperatureTitle(TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? "Temp, F" : "Temp, C";
}

std::string_view ResultsChartXTitle(TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? "Temperature, \u00B0F"
                                                       : "Temperature, \u00B0C";
}

std::string_view ResultsShownTemperatureTitle(TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? msg::kShownTempFahrenheitTitle
                                                       : msg::kShownTempCelsiusTitle;
}

std::string ResultsTemperatureText(double temperature) {
    return FormatFixed(temperature, kResultsTemperatureWidth, kResultsTemperatureDecimals, '.');
}

namespace {

constexpr int kFewestDecimals = 2;
constexpr int kMostDecimals = 9;

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
static_assert(std::size(kPowersOfTen) == kMostDecimals + 1);

/// std::nearbyint under the default rounding mode, without the library call where the
/// sum with 1.5 * 2^52 has a unit last place.
double NearestInteger(double value) {
    // Below 2^51 in magnitude the sum lies between 2^52 and 2^53, where doubles are whole numbers,
    // so the addition rounds and the subtraction is exact: 2.5 gives 2, as ties go to even. This
    // needs strict floating-point arithmetic; a compiler allowed to cancel the two shifts would
    // return the value unrounded.
    constexpr double kExactBelow = 0x1p51;
    constexpr double kShift = 0x1.8p52;
    if (std::fabs(value) < kExactBelow)
        return (value + kShift) - kShift;
    return std::nearbyint(value);
}

// At 2 decimals 20.125 scales to 2012.5, half away from a whole number, and fails; at 3 it scales
// to 20125 and passes. The tolerance is relative, with a floor of 1e-9 for scaled values below 1.
bool ShowsExactly(double temperature, int decimals) {
    const double scaled = temperature * kPowersOfTen[decimals];
    // The sweep's own rounding is far below a millionth of the last shown digit.
    return std::fabs(scaled - NearestInteger(scaled)) <= 1e-9 * std::max(1.0, std::fabs(scaled));
}

}  // namespace

int TemperatureDecimalsNeeded(const std::vector<double>& temperatures) {
    // The count carries over from one temperature to the next and can only rise, so 20, 20.5 and
    // 20.125 give 3, and an empty list gives 2.
    int decimals = kFewestDecimals;
    for (const double t : temperatures) {
        // An infinity or NaN would fail ShowsExactly at every count and push the whole column to
        // nine decimals.
        if (!std::isfinite(t))
            continue;
        while (decimals < kMostDecimals && !ShowsExactly(t, decimals)) ++decimals;
        if (decimals == kMostDecimals)
            break;
    }
    return decimals;
}

TResultsView::TResultsView(const TTableData& table, TCType elementType, TTemperatureUnitsEnum units)
    : FElementType(elementType), FUnits(units) {
    const std::span<const double> temperatures = table.CountedTemperatures();
    const std::span<const double> codes = table.CountedValues();
    FTemperatures.assign(temperatures.begin(), temperatures.end());
    FCodes.assign(codes.begin(), codes.end());
    // Rows beyond the columns raise as GetTemperature does.
    for (int i = static_cast<int>(FCodes.size()); i < table.Count; ++i) {
        FTemperatures.push_back(table.GetTemperature(i));
        FCodes.push_back(table.GetValue(i));
    }
    FTemperatureDecimals = TemperatureDecimalsNeeded(FTemperatures);
}

TResultsView::TResultsView(const TShapedTable& table, TCType elementType,
                           TTemperatureUnitsEnum units)
    : FElementType(elementType), FUnits(units) {
    const TStoredTemperatures& stored = table.Temperatures();
    for (std::size_t i = 0; i < stored.Size(); ++i) {
        // Hundredths as the decimal they stand for, not as the float the lookup reads.
        FTemperatures.push_back(stored.Centi ? stored.Hundredths[i] / 100.0 : stored.Degrees[i]);
        FCodes.push_back(table.EntryCode(i));
    }
    FTemperatureDecimals = TemperatureDecimalsNeeded(FTemperatures);
}

std::string TResultsView::DisplayCell(int column, int row) const {
    if (column != 0 || row < 1 || row > RowCount())
        return Cell(column, row);
    return FormatFixed(FTemperatures[static_cast<std::size_t>(row - 1)], 6, FTemperatureDecimals,
                       '.');
}

std::string TResultsView::Cell(int column, int row) const {
    // Row 0 has to be answered before the data rows, as row - 1 below would wrap to a huge index.
    if (row == 0) {
        if (column == 0)
            return std::string(ResultsTemperatureTitle(FUnits));
        if (column == 1)
            return std::string(kResultsCodeTitle);
        return {};
    }
    if (row < 0 || row > RowCount())
        return {};
    const auto i = static_cast<std::size_t>(row - 1);
    if (column == 0)
        return ResultsTemperatureText(FTemperatures[i]);
    if (column == 1)
        return FormatTableValue(FElementType, FCodes[i]);
    return {};
}

// There is no range check: i must lie in 0 to RowCount() - 1.
double TResultsView::ChartValue(int i) const {
    return static_cast<double>(ReducedTableCode(FElementType, FCodes[static_cast<std::size_t>(i)]));
}

std::vector<double> TResultsView::ChartValues() const {
    std::vector<std::int32_t> codes(FCodes.size());
    ReduceTableCodes(FElementType, FCodes, codes);
    return {codes.begin(), codes.end()};
}

TStringGrid TResultsView::Grid() const {
    TStringGrid grid(RowCount() + 1, 2);
    for (int row = 0; row <= RowCount(); ++row) {
        grid.SetCell(0, row, Cell(0, row));
        grid.SetCell(1, row, Cell(1, row));
    }
    return grid;
}

namespace {

constexpr std::size_t kSinkPieceBytes = 64 * 1024;

/// The results file's first line: the temperature title holds a comma, so it is quoted.
std::string ResultsTitleLine(TTemperatureUnitsEnum units) {
    return "\"" + std::string(ResultsTemperatureTitle(units)) + "\"," +
           std::string(kResultsCodeTitle) + "\r\n";
}

/// ResultsTemperatureText appended. The fixed text of a double is that of the same value
/// as an extended real, which the general formatter takes a slower way to.
void AppendResultsTemperature(std::string& out, double temperature) {
    // Room for the padding and the longest text: a sign, 309 digits, "." and 2 decimals.
    char buffer[kResultsTemperatureWidth + 320];
    // The digits start six characters into the buffer, so padding can be written backwards in
    // front of them: 5.5 becomes "5.50" and then gets two blanks. The remaining 320 characters
    // hold the longest text, so the conversion's error code is not read.
    char* first = buffer + kResultsTemperatureWidth;
    const auto result = std::to_chars(first, buffer + sizeof buffer, temperature,
                                      std::chars_format::fixed, kResultsTemperatureDecimals);
    for (auto length = result.ptr - first; length < kResultsTemperatureWidth; ++length)
        *--first = ' ';
    out.append(first, result.ptr);
}

}  // namespace

void WriteResultsCsv(const TResultsView& view, const TTextSink& sink) {
    const int rows = view.RowCount();
    // Only the exception matters here, so the result is dropped. Merged into the loop below, this
    // check could raise for a late row after earlier pieces had been given out.
    for (int i = 0; i < rows; ++i) ReducedTableCode(view.ElementType(), view.Code(i));
    std::string piece = ResultsTitleLine(view.Units());
    // The size is tested after a whole row, so a piece can pass the threshold by one row. A
    // temperature takes at most 313 characters, which leaves 199 of the 512 spare bytes for the
    // rest of the row.
    piece.reserve(kSinkPieceBytes + 512);
    for (int i = 0; i < rows; ++i) {
        AppendResultsTemperature(piece, view.Temperature(i));
        piece += ',';
        AppendTableCode(piece, view.ElementType(), view.Code(i));
        piece += "\r\n";
        if (piece.size() >= kSinkPieceBytes) {
            // The sink must use or copy the bytes before it returns, because the same string is
            // then cleared and refilled.
            sink(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        sink(piece);
}

std::string WriteResultsCsvText(const TResultsView& view) {
    std::string text;
    text.reserve(static_cast<std::size_t>(view.RowCount()) * 16 + 32);
    WriteResultsCsv(view, [&text](std::string_view piece) { text += piece; });
    return text;
}

void SaveResultsCsvFile(const TResultsView& view, const std::string& path) {
    if (WriteTargetKind(path) != TTargetKind::tkStream)
        CheckRegularTarget(path);
    // The text is complete before the write is called, so a code that fails to round leaves the
    // target untouched.
    if (TryWriteOutputFile(path, WriteResultsCsvText(view)))
        throw Error(std::string(msg::kGridCannotCreateFile) + path);
}

}  // namespace quenlox
