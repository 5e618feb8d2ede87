/*
 * Loads temperature/resistance tables and turns them into numbers in two passes over one grid. The
 * loaders parse the CSV and at once rescale the resistance column by the factor its title names,
 * rewriting cells as text. ReadGridPairs later parses that text row by row. The first pass leaves
 * a cell it cannot convert untouched; the second raises an error for it.
 */
#include "io/CsvMeasuredData.h"

#include <cctype>
#include <cmath>

#include "io/Csv.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

constexpr int kMeasuredDataColumns = 2;
constexpr int kResistanceColumn = 1;
constexpr long double kKilo = 1000;
constexpr long double kMega = 1000000;

// The cast matters because std::isalpha is undefined for negative values, which UTF-8 bytes become
// where char is signed.
bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

/// Length of the ohm unit written at title[pos]: "ohm" in any case, "Ω" as the Greek
/// capital omega or as the ohm sign (UTF-8); 0 when none starts there.
std::size_t OhmUnitLength(std::string_view title, std::size_t pos) {
    const std::string_view rest = title.substr(pos);
    if (rest.size() >= 3 && Lower(rest[0]) == 'o' && Lower(rest[1]) == 'h' && Lower(rest[2]) == 'm')
        return 3;
    for (std::string_view omega : {std::string_view("\xCE\xA9"), std::string_view("\xE2\x84\xA6")})
        if (rest.substr(0, omega.size()) == omega)
            return omega.size();
    return 0;
}

// Looks anywhere in the cell and counts a small m too, so "4.7k" and "5m" both escape the title's
// factor.
bool HasOwnMultiplier(std::string_view cell) {
    for (char c : cell)
        if (c == 'k' || c == 'K' || c == 'm' || c == 'M')
            return true;
    return false;
}

}  // namespace

long double ResistanceTitleMultiplier(std::string_view title) {
    // Starts at 1 because a prefix needs a byte before the unit. The first unit found from there
    // decides: "R, kOhm" matches at 4, sees 'k' after a space and gives 1000, while "R, Ohm
    // (kOhm)" gives 1.
    for (std::size_t pos = 1; pos < title.size(); ++pos) {
        if (OhmUnitLength(title, pos) == 0)
            continue;
        const char prefix = title[pos - 1];
        // The prefix letter must begin a word: "kOhm" counts, "TalkOhm" does not.
        if (pos >= 2 && IsLetter(title[pos - 2]))
            return 1;
        if (prefix == 'k' || prefix == 'K')
            return kKilo;
        if (prefix == 'M')
            return kMega;
        return 1;
    }
    return 1;
}

// Run this once per loaded grid: the title keeps its unit, so a second run would turn 4.7 under
// "kOhm" from 4700 into 4700000.
void ConvertResistancesToOhms(TStringGrid& grid, char decimalSeparator) {
    const long double multiplier = ResistanceTitleMultiplier(grid.Cell(kResistanceColumn, 0));
    if (multiplier == 1)
        return;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& cell = grid.Cell(kResistanceColumn, row);
        if (cell.empty() || HasOwnMultiplier(cell))
            continue;
        long double ohms = 0;
        try {
            ohms = StrToFloatAnySep(cell, decimalSeparator) * multiplier;
        } catch (const Error&) {
            continue;
        }
        // A product that is infinite or not a number is dropped, and the cell keeps its original
        // text.
        if (std::isfinite(ohms))
            grid.SetCell(kResistanceColumn, row, FormatGeneral(ohms, decimalSeparator));
    }
}

TStringGrid ReadMeasuredDataCsvText(std::string_view text, char decimalSeparator) {
    TStringGrid grid = ReadCsvText(text, kMeasuredDataColumns);
    ConvertResistancesToOhms(grid, decimalSeparator);
    return grid;
}

TStringGrid LoadMeasuredDataCsvFile(const std::string& path, char decimalSeparator) {
    TStringGrid grid = LoadCsvFile(path, kMeasuredDataColumns);
    ConvertResistancesToOhms(grid, decimalSeparator);
    return grid;
}

namespace {

long double ReadPairCell(TStringGrid& grid, int column, int row, char decimalSeparator) {
    // The normalised text is stored before parsing, so it stays in the grid even when the
    // conversion fails.
    grid.SetCell(column, row, NormalizeDecimalSeparator(grid.Cell(column, row), decimalSeparator));
    const std::string& text = grid.Cell(column, row);
    try {
        return column == 0 ? StrToFloatLenient(text, decimalSeparator)
                           : StrToResistance(text, decimalSeparator);
    } catch (const Error&) {
        // The position names the cell as the user counts: data row, column from 1.
        throw Error(msg::FormatIncorrectCell(column, row), TTextPosition{row, column + 1});
    }
}

}  // namespace

std::vector<TGridPair> ReadGridPairs(TStringGrid& grid, char decimalSeparator) {
    std::vector<TGridPair> pairs;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(0, row).empty() || grid.Cell(kResistanceColumn, row).empty())
            continue;
        const long double t = ReadPairCell(grid, 0, row, decimalSeparator);
        const long double R = ReadPairCell(grid, kResistanceColumn, row, decimalSeparator);
        // The row is kept because skipped rows shift the index: with row 2 incomplete, pairs[1]
        // comes from row 3.
        pairs.push_back({t, R, row});
    }
    return pairs;
}

}  // namespace quenlox
