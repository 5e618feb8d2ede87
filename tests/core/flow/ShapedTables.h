#pragma once
// Breakpoint and indexed tables chosen for small code curves, and their four generated files
// from the shipped templates: shared by the tests that compile and assemble them.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "accuracy/CodeTemperatures.h"
#include "accuracy/ShapeChoice.h"
#include "codegen/Templates.h"
#include "util/Error.h"

namespace quenlox::testing {

/// True temperatures of the codes first..last along a smooth curve from `from` to `to`
/// (bent like a thermistor's, so that the chosen entries are not evenly spread).
inline TCodeTemperatures CurveOfCodes(std::int32_t first, std::int32_t last, long double from,
                                      long double to) {
    TCodeTemperatures truth{first, {}};
    const long double span = static_cast<long double>(last - first);
    for (std::int32_t code = first; code <= last; ++code) {
        const long double x = (code - first) / span;
        truth.Temperatures.push_back(from + (to - from) * (x + 0.3L * std::sin(3 * x)) /
                                                (1 + 0.3L * std::sin(3.0L)));
    }
    return truth;
}

/// One table: its shape with its entry count or index shift, the codes' element type and
/// the true temperatures it is chosen for.
struct TShapedCase {
    const char* Name;
    TTableShape Shape;
    /// Entries of a breakpoint table, the shift of an indexed one.
    int Size;
    TCType Type;
    TCodeTemperatures Truth;
};

inline TShapedTable ChooseTable(const TShapedCase& c) {
    TShapedTable table;
    table.Shape = c.Shape;
    if (c.Truth.Count() == 1) {
        // One knot, made here: the choice takes ranges of more than one code.
        table.Indexed.FirstCode = c.Truth.FirstCode;
        table.Indexed.Shift = c.Size;
        table.Indexed.Temperatures.Hundredths = {
            static_cast<std::int16_t>(std::lround(c.Truth.Temperatures[0] * 100))};
    } else if (c.Shape == TTableShape::tsBreakpoints)
        table.Breakpoints = ChooseBreakpoints(c.Truth, c.Size).Table;
    else
        table.Indexed = ChooseIndexed(c.Truth, c.Size).Table;
    return table;
}

/// The cases the generated lookups must handle: both shapes, codes rising and falling with
/// the temperature, hundredths and (beyond +/-327.67) floats, 8, 10, 12 and 16-bit codes,
/// signed codes, and every index shift that changes the lookup's arithmetic.
inline std::vector<TShapedCase> ShapedCases() {
    using enum TTableShape;
    return {
        {"breakpoints, falling temperatures", tsBreakpoints, 20, TCType::ctWord,
         CurveOfCodes(40, 990, 150, -40)},
        {"breakpoints, rising temperatures", tsBreakpoints, 33, TCType::ctWord,
         CurveOfCodes(100, 4000, -50, 150)},
        {"breakpoints, Fahrenheit floats", tsBreakpoints, 17, TCType::ctWord,
         CurveOfCodes(30, 1000, 500, -40)},
        {"breakpoints, two entries", tsBreakpoints, 2, TCType::ctByte,
         CurveOfCodes(3, 250, 80, -20)},
        {"breakpoints, signed 16-bit codes", tsBreakpoints, 40, TCType::ctInt,
         CurveOfCodes(-30000, 30000, -40, 125)},
        {"indexed, shift 0", tsIndexed, 0, TCType::ctWord, CurveOfCodes(40, 990, 150, -40)},
        {"indexed, shift 4", tsIndexed, 4, TCType::ctWord, CurveOfCodes(37, 3990, -20, 120)},
        {"indexed, shift 8", tsIndexed, 8, TCType::ctWord, CurveOfCodes(300, 60000, 125, -40)},
        {"indexed, Kelvin floats", tsIndexed, 5, TCType::ctWord, CurveOfCodes(20, 1000, 233, 420)},
        {"indexed, signed codes", tsIndexed, 6, TCType::ctInt, CurveOfCodes(-2000, 1500, -40, 85)},
        {"indexed, one knot", tsIndexed, 3, TCType::ctByte, CurveOfCodes(16, 16, 25, 25)},
    };
}

/// The four texts of a shaped table from the shipped templates, identifier T, the C source
/// including BASE.h.
struct TShapedTexts {
    std::string CHeader, CSource, AsmSource, AsmInclude;
};

inline TShapedTexts GenerateShaped(const TShapedTable& table, TCType type,
                                   TAsmDialect dialect = TAsmDialect::adIntel,
                                   const std::string& baseFileName = "T") {
    const std::string identifier = "T";
    TThermistorConfiguration configuration;
    configuration.Identifier = identifier;
    configuration.ElementType = type;
    TGenerationOptions options;
    options.Templates.Shape = table.Shape;
    options.Templates.Asm = dialect;
    options.Shaped = &table;
    options.MadeFrom = {"Shape: " + std::string(ShapeName(table.Shape))};
    options.TemplateWarning = [](const std::string& message) { throw Error(message); };
    const TTableData sweep(0);
    const std::string folder = QUENLOX_TEMPLATE_DIR;
    const std::string_view stamp = "0123456789abcdef";
    return {GenerateCHeader(folder, configuration, sweep, stamp, options),
            GenerateCSource(folder, configuration, sweep, baseFileName, stamp, options),
            GenerateAsmSource(folder, configuration, sweep, stamp, options),
            GenerateAsmInclude(folder, configuration, sweep, stamp, options)};
}

}  // namespace quenlox::testing
