#pragma once
// How the generated files are written beyond their content: the assembler dialect, the line
// ends and which of the four files a run writes.

#include <cstdint>
#include <string_view>

namespace quenlox {

/// The assembler the two assembler files are written for: the Intel/IAR family (DB, DW,
/// PUBLIC, EQU) or the GNU assembler (.byte, .2byte, .4byte, .global, .set).
enum class TAsmDialect : std::uint8_t { adIntel, adGnu };

/// The line end of a generated file.
enum class TLineEnd : std::uint8_t { leLf, leCrLf };

/// The files a run writes: all four, or only the C header and source.
enum class TOutputSelection : std::uint8_t { osAll, osCOnly };

/// The words of the command line and the project file, indexed by the enumerations.
inline constexpr std::string_view kAsmDialectNames[] = {"intel", "gnu"};
inline constexpr std::string_view kLineEndNames[] = {"lf", "crlf"};
inline constexpr std::string_view kOutputSelectionNames[] = {"all", "c"};

}  // namespace quenlox
