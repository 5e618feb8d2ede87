#pragma once
// The texts that the uniform and the shaped templates' placeholders share (codegen's own).

#include <string>
#include <string_view>

#include "codegen/Templates.h"
#include "model/Configuration.h"
#include "util/ElementType.h"

namespace quenlox {

/// CHAR, BYTE, INT, WORD, LONG or DWORD; raises the unknown error for any other value.
std::string_view ElementTypeName(TCType type);

bool IsAssemblerOutput(TGeneratedOutput output);

/// THERM_PTC or THERM_NTC.
std::string_view ThermistorTypeText(TThermistorType type);

/// The assembler's %TABLE_SIZE%: the count right-aligned in six columns after two blanks.
std::string AsmTableSize(long long count);

/// The include's directive: one byte per table entry for the 8-bit types and the 32-bit
/// types alike, words for the 16-bit types.
std::string_view AsmIncludeDirective(TCType type);

}  // namespace quenlox
