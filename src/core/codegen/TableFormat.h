#pragma once
// The text of the computed codes: one code of the table's element type, one 32-bit code
// as two 16-bit words, and the C and assembler data blocks of a whole table. Pure
// functions, independent of the locale.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/CodeStyle.h"
#include "io/TextFile.h"
#include "model/Configuration.h"
#include "model/TableData.h"

namespace quenlox {

/// The rounded code (ties to even) reduced to the part the element type prints: low 8
/// bits signed (CHAR) or unsigned (BYTE), low 16 bits signed (INT) or unsigned (WORD),
/// low 32 bits signed (LONG and DWORD). Raises "Unknown error" for a type outside the
/// six and "Invalid floating point operation" when the code does not round into 64 bits.
std::int64_t ReducedTableValue(TCType type, long double value);

/// ReducedTableValue of a code held as a double (a table's own value), without the
/// extended-precision rounding: the same value and the same errors.
std::int64_t ReducedTableCode(TCType type, double value);
/// ReducedTableCode of each value, in order: codes[i] for values[i] (as long as each
/// other); the first value that raises raises.
void ReduceTableCodes(TCType type, std::span<const double> values, std::span<std::int32_t> codes);
/// Appends FormatTableValue(type, value) for a code held as a double.
void AppendTableCode(std::string& out, TCType type, double value);

/// ReducedTableValue as "%6d": right-aligned to 6 characters, never cut.
std::string FormatTableValue(TCType type, long double value);
/// Appends FormatTableValue(type, value) to `out`.
void AppendTableValue(std::string& out, TCType type, long double value);

/// The low 32 bits of the rounded code as "%6d, %6d": high word, then low word, each
/// unsigned. Raises "Invalid floating point operation" like FormatTableValue.
std::string FormatTableValueWords(long double value);

/// "DB" for CHAR and BYTE, "DW" for the other four types, empty for any other value.
std::string_view AsmDataDirective(TCType type);

/// ".byte", ".2byte" or ".4byte" by the element type's size, empty for any other value.
std::string_view GnuAsmDataDirective(TCType type);

/// The C data block: rows of 8 values, each line opened by four blanks and ended by a
/// line feed; values joined by ",", full lines end with ",". Empty for an empty table.
std::string BuildCTableText(const TTableData& table, TCType type);

/// The assembler data block: lines of "  DB  " / "  DW  " and 8 values (5 word pairs for
/// LONG and DWORD), each value preceded by two blanks and joined by ","; lines separated
/// by a line feed, none after the last. Empty for an empty table.
std::string BuildAsmTableText(const TTableData& table, TCType type);

/// The GNU assembler's data block: lines of eight values, each line opened by eight blanks
/// and GnuAsmDataDirective and a blank, values "%6d" joined by ","; lines separated by a
/// line feed, none after the last. Empty for an empty table.
std::string BuildGnuAsmTableText(const TTableData& table, TCType type);

/// The C or an assembler data block of a table's reduced codes, with CR LF or LF line ends,
/// written when it is read: a million-row block takes the memory of its codes, shared by the
/// texts that show it, until it is shown or saved.
class TTableBlock {
  public:
    /// The block of BuildCTableText, BuildAsmTableText or BuildGnuAsmTableText.
    enum class TForm : std::uint8_t { tfC, tfIntelAsm, tfGnuAsm };

    TTableBlock(std::shared_ptr<const std::vector<std::int32_t>> codes, TCType type, TForm form,
                TLineEnd lineEnd = TLineEnd::leCrLf);

    /// The number of bytes, known without writing them.
    std::size_t Size() const { return FSize; }
    /// The bytes, in order, in pieces of a few tens of kilobytes.
    void Write(const TTextSink& sink) const;
    /// The bytes at once, written on first use and kept. Not for concurrent use.
    const std::string& Bytes() const;
    TLineEnd LineEnd() const { return FLineEnd; }
    /// The same block of the same codes with the line end `lineEnd`.
    std::shared_ptr<const TTableBlock> WithLineEnd(TLineEnd lineEnd) const;
    /// The same bytes.
    bool operator==(const TTableBlock& other) const;

  private:
    std::shared_ptr<const std::vector<std::int32_t>> FCodes;
    TCType FType;
    TForm FForm;
    TLineEnd FLineEnd;
    std::size_t FSize;
    mutable std::optional<std::string> FBytes;
};

/// The table's text for the outputs of one generation: every code rounded and reduced
/// once (ReducedTableValue), the C and assembler blocks made from those codes on first use
/// and kept. The blocks are those of BuildCTableText, BuildAsmTableText and
/// BuildGnuAsmTableText with CR LF line ends, the form a generated text holds them in.
/// Refers to the table, which must stay unchanged while this object makes its codes; the
/// blocks hold the codes themselves.
class TTableTexts {
  public:
    TTableTexts(const TTableData& table, TCType type) : FTable(&table), FType(type) {}

    /// The reduced codes of all rows. Raises ReducedTableValue's error for the first row
    /// that fails (every call, then).
    const std::vector<std::int32_t>& Codes();
    const std::shared_ptr<const TTableBlock>& CTableBlock();
    const std::shared_ptr<const TTableBlock>& AsmTableBlock(
        TAsmDialect dialect = TAsmDialect::adIntel);
    const std::string& CBlock() { return CTableBlock()->Bytes(); }
    const std::string& AsmBlock(TAsmDialect dialect = TAsmDialect::adIntel) {
        return AsmTableBlock(dialect)->Bytes();
    }

  private:
    const TTableData* FTable;
    TCType FType;
    std::shared_ptr<const std::vector<std::int32_t>> FCodes;
    std::shared_ptr<const TTableBlock> FCBlock;
    std::shared_ptr<const TTableBlock> FAsmBlock;
    std::shared_ptr<const TTableBlock> FGnuAsmBlock;
};

}  // namespace quenlox
