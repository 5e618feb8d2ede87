#pragma once
// The shapes a lookup table can take, and the plain tables of the two shapes whose
// entries are chosen for the error rather than swept:
// - uniform: one code per temperature step (the sweep's table, model/TableData.h);
// - breakpoints: N pairs (code, temperature), codes strictly rising, interpolated linearly
//   in the code between neighbours and clamped beyond the ends;
// - indexed: one temperature per 2^K codes from a first code that is a multiple of 2^K;
//   the lookup indexes the array by the code's high bits and interpolates with the low ones.
// Temperatures are stored as int16_t hundredths when every one fits, else as float.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/ElementType.h"

namespace quenlox {

enum class TTableShape : std::uint8_t { tsUniform = 0, tsBreakpoints = 1, tsIndexed = 2 };

/// Entries of a breakpoint table, and the index shifts of an indexed one.
inline constexpr int kMinBreakpointEntries = 2;
inline constexpr int kMaxBreakpointEntries = 65535;
inline constexpr int kMaxIndexShift = 8;

/// The temperatures of a table as its array holds them: whole hundredths (each within
/// ±kCentiLimit, codegen/CentiLookup.h) or floats, in the result units.
struct TStoredTemperatures {
    bool Centi = true;
    /// One per entry when Centi.
    std::vector<std::int16_t> Hundredths;
    /// One per entry when not Centi.
    std::vector<float> Degrees;

    std::size_t Size() const { return Centi ? Hundredths.size() : Degrees.size(); }
    /// Entry i in degrees as the generated float lookup reads it: (float)h / 100.0f of
    /// hundredths, the float itself otherwise.
    float DegreesAt(std::size_t i) const {
        return Centi ? static_cast<float>(Hundredths[i]) / 100.0f : Degrees[i];
    }
    /// Bytes of one stored temperature.
    std::size_t ElementBytes() const { return Centi ? sizeof(std::int16_t) : sizeof(float); }
};

/// A breakpoint table: Codes[i] pairs with entry i of Temperatures; codes strictly rising.
struct TBreakpointTable {
    std::vector<std::int32_t> Codes;
    TStoredTemperatures Temperatures;
};

/// An indexed table: entry j is the temperature at the code FirstCode + j * 2^Shift.
struct TIndexedTable {
    std::int32_t FirstCode = 0;
    int Shift = 0;
    TStoredTemperatures Temperatures;

    std::int32_t KnotCode(std::size_t j) const {
        return FirstCode + static_cast<std::int32_t>(j << Shift);
    }
};

/// The table a generation writes for the breakpoint and indexed shapes; a uniform table is
/// the sweep's own (model/TableData.h).
struct TShapedTable {
    TTableShape Shape = TTableShape::tsUniform;
    /// Set when Shape is tsBreakpoints.
    TBreakpointTable Breakpoints;
    /// Set when Shape is tsIndexed.
    TIndexedTable Indexed;

    /// The shape's temperatures: the breakpoints' or the knots'.
    const TStoredTemperatures& Temperatures() const {
        return Shape == TTableShape::tsIndexed ? Indexed.Temperatures : Breakpoints.Temperatures;
    }
    std::size_t EntryCount() const { return Temperatures().Size(); }
    /// The code of entry i: the breakpoint's, or the knot's.
    std::int32_t EntryCode(std::size_t i) const {
        return Shape == TTableShape::tsIndexed ? Indexed.KnotCode(i) : Breakpoints.Codes[i];
    }
};

/// "uniform", "breakpoints" or "indexed": the shape's name on the command line, in the
/// project file, in reports and in the names of its templates.
std::string_view ShapeName(TTableShape shape);
/// The shape of a name as ShapeName writes it; none for any other text.
std::optional<TTableShape> ShapeFromName(std::string_view name);

/// Bytes of an element of the ADC's element type.
std::size_t ElementTypeBytes(TCType type);

/// The size of the table's arrays: entries × (code size + temperature size) for
/// breakpoints, knots × temperature size for indexed, rows × code size for uniform.
std::size_t TableBytes(const TBreakpointTable& table, TCType codeType);
std::size_t TableBytes(const TIndexedTable& table);
/// The bytes of the shape's arrays.
std::size_t TableBytes(const TShapedTable& table, TCType codeType);

/// Why float temperatures have no integer lookup: the furthest from zero is beyond the
/// hundredths' range, or (when all fit) they are stored as floats.
std::string FloatTemperaturesAbsence(const TStoredTemperatures& stored);
std::size_t UniformTableBytes(std::size_t rows, TCType codeType);

}  // namespace quenlox
