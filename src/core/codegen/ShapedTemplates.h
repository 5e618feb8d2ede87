#pragma once
// The placeholders of the breakpoint and indexed templates and their values, from the
// table a generation is given (codegen/TableShape.h). The run stamp, the header's file name
// and %MADE_FROM% are replaced by the generators as for a uniform table.
//
// Beyond the placeholders every output shares (identifier, part number, %TABLE_SIZE% as the
// number of entries, %TEMP_MIN% and %TEMP_MAX% of the sweep, %THERM_TYPE%, and %C_TYPE% in
// C, %BYTE_LEN% and %ELEMENT_BYTES% in assembler):
//   %CODE_MIN%, %CODE_MAX%     the codes of the first and the last entry (knot)
//   %FIRST_CODE%, %INDEX_SHIFT%, %INDEX_STEP%
//                              indexed only: the first knot's code, K and 2^K
//   %TABLE_BYTES%              the bytes of the table's arrays
//   %TEMP_TYPE%                C: int16_t (hundredths) or float
//   %CENTI_LOOKUP%             C: 1, or 0 with the reason the integer lookup is absent
//   %TEMP_CENTI%, %TEMP_BYTES% assembler: 1 for hundredths, else 0; 2 or 4 bytes each
//   %CODE_DATA%                breakpoints only: the codes, in the element type
//   %TEMP_DATA%                the temperatures: hundredths, or float literals in C and
//                              their IEEE bits in assembler

#include <string>
#include <string_view>
#include <vector>

#include "codegen/Templates.h"

namespace quenlox {

/// The placeholders `output` of a breakpoint or an indexed template replaces, in the order
/// of replacement (%RUN_STAMP% first, %MADE_FROM% last).
const std::vector<std::string_view>& ShapedPlaceholdersOf(TGeneratedOutput output,
                                                          TTableShape shape);

/// The table of options.Shaped, checked for the templates' shape and the element type:
/// raises when there is none or it has the other shape, when it has no entries, codes and
/// temperatures of different counts, breakpoint codes that do not rise strictly, a code
/// beyond the element type, an index shift beyond 0..8 or a first code off its step, or a
/// temperature that is not finite.
const TShapedTable& CheckedShapedTable(const TGenerationOptions& options, TCType codeType);

/// Replaces every placeholder of the shape's `output` from %IDENTIFIER_NAME% to the data
/// blocks (all but %RUN_STAMP%, %C_HEADER_FILE% and %MADE_FROM%), the assembler ones in
/// `dialect`.
void ReplaceShapedPlaceholders(std::string& text, TGeneratedOutput output,
                               const TThermistorConfiguration& configuration,
                               const TShapedTable& table, TAsmDialect dialect);

/// A float as a C literal that reads back as the same float: the shortest decimal text that
/// does, with a decimal point or an exponent, and the suffix "f".
std::string FloatLiteral(float value);

}  // namespace quenlox
