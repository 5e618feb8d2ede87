/*
 * Gives the table shapes their names and reads them back, adds up the bytes of a table's arrays by
 * shape and element type, and words the reason why float temperatures have no integer lookup.
 */
#include "codegen/TableShape.h"

#include <cmath>

#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

std::string_view ShapeName(TTableShape shape) {
    switch (shape) {
        case TTableShape::tsUniform:
            return "uniform";
        case TTableShape::tsBreakpoints:
            return "breakpoints";
        case TTableShape::tsIndexed:
            return "indexed";
    }
    return "uniform";
}

// Compares against ShapeName's own output, so the two directions cannot drift apart. The match is
// exact, case included. A new shape must be added to this list as well as to ShapeName's switch.
std::optional<TTableShape> ShapeFromName(std::string_view name) {
    for (TTableShape shape :
         {TTableShape::tsUniform, TTableShape::tsBreakpoints, TTableShape::tsIndexed})
        if (name == ShapeName(shape))
            return shape;
    return std::nullopt;
}

std::size_t ElementTypeBytes(TCType type) {
    switch (type) {
        case TCType::ctChar:
        case TCType::ctByte:
            return 1;
        case TCType::ctInt:
        case TCType::ctWord:
            return 2;
        case TCType::ctLong:
        case TCType::ctDword:
            return 4;
    }
    // Reached by a value outside the six types, which is sized like a 32-bit one.
    return 4;
}

std::size_t TableBytes(const TBreakpointTable& table, TCType codeType) {
    return table.Codes.size() * (ElementTypeBytes(codeType) + table.Temperatures.ElementBytes());
}

std::size_t TableBytes(const TIndexedTable& table) {
    return table.Temperatures.Size() * table.Temperatures.ElementBytes();
}

std::size_t UniformTableBytes(std::size_t rows, TCType codeType) {
    return rows * ElementTypeBytes(codeType);
}

std::size_t TableBytes(const TShapedTable& table, TCType codeType) {
    return table.Shape == TTableShape::tsIndexed ? TableBytes(table.Indexed)
                                                 : TableBytes(table.Breakpoints, codeType);
}

std::string FloatTemperaturesAbsence(const TStoredTemperatures& stored) {
    float furthest = 0;
    for (const float degrees : stored.Degrees)
        if (std::fabs(degrees) > std::fabs(furthest))
            furthest = degrees;
    // Hundredths are int16_t, so 400 degrees gives 40000 and is out of range, while 300 gives
    // 30000 and gets the second message. An empty list leaves 0 and also gets the second.
    if (std::fabs(static_cast<long double>(furthest)) * 100 > 32767)
        return msg::FormatCentiOutOfRange(FormatGeneral(furthest));
    return std::string(msg::kCentiStoredAsFloat);
}

}  // namespace quenlox
