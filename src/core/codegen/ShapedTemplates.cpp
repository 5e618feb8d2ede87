/*
 * Fills the templates of breakpoint and indexed tables with the numbers, type names and data
 * blocks of one table. CheckedShapedTable has to pass a table first: ReplaceShapedPlaceholders
 * repeats none of its checks, yet reads the first and last entry and shifts by the table's shift.
 * The lists of placeholder names depend only on output and shape, so they are built once and kept
 * for the life of the program. Integer data is laid out by TTableBlock, while float temperatures
 * in C get a layout of their own here.
 */
#include "codegen/ShapedTemplates.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "codegen/TableFormat.h"
#include "codegen/TemplateTexts.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

// A name listed here needs its replacement under the same output and shape in
// ReplaceShapedPlaceholders, except the run stamp, the C header name and the made-from text, which
// that method leaves alone. Change the conditions in both places together.
std::vector<std::string_view> PlaceholderList(TGeneratedOutput output, TTableShape shape) {
    const bool indexed = shape == TTableShape::tsIndexed;
    std::vector<std::string_view> names = {kRunStampPlaceholder};
    if (output == TGeneratedOutput::goCSource)
        names.push_back("%C_HEADER_FILE%");
    if (IsAssemblerOutput(output))
        names.insert(names.end(), {"%PART_NUMBER%", "%IDENTIFIER_NAME%"});
    else
        names.insert(names.end(), {"%IDENTIFIER_NAME%", "%PART_NUMBER%"});
    names.push_back("%TABLE_SIZE%");
    if (!IsAssemblerOutput(output))
        names.insert(names.end(), {"%C_TYPE%", "%CODE_TYPE%"});
    names.insert(names.end(), {"%TEMP_MIN%", "%TEMP_MAX%", "%CODE_MIN%", "%CODE_MAX%"});
    if (indexed)
        names.insert(names.end(), {"%FIRST_CODE%", "%INDEX_SHIFT%", "%INDEX_STEP%"});
    names.push_back("%TABLE_BYTES%");
    if (IsAssemblerOutput(output))
        names.insert(names.end(), {"%TEMP_CENTI%", "%TEMP_BYTES%", "%THERM_TYPE%", "%BYTE_LEN%",
                                   "%ELEMENT_BYTES%"});
    else
        names.insert(names.end(), {"%TEMP_TYPE%", "%CENTI_LOOKUP%", "%THERM_TYPE%"});
    if (output != TGeneratedOutput::goAsmInclude) {
        // The codes of an indexed table follow from its first code and step, so only breakpoints
        // carry an array of codes.
        if (!indexed)
            names.push_back("%CODE_DATA%");
        names.push_back("%TEMP_DATA%");
    }
    names.push_back(kMadeFromPlaceholder);
    return names;
}

/// An integer as a C constant of its value: the lowest int32_t is no literal of its own.
std::string IntegerConstant(std::int64_t value) {
    // In C, -2147483648 is a minus applied to 2147483648, which does not fit a signed 32-bit type,
    // so the constant would take another type. The expression stays within int.
    if (value == std::numeric_limits<std::int32_t>::min())
        return "(-2147483647 - 1)";
    return std::to_string(value);
}

// The counts are compared first because each code belongs to the temperature at the same index. An
// empty table has already been refused by CheckTemperatures.
void CheckCodes(const TBreakpointTable& table, TCType codeType) {
    if (table.Codes.size() != table.Temperatures.Size())
        throw Error(std::string(msg::kShapedTableMismatch));
    for (std::size_t i = 0; i < table.Codes.size(); ++i) {
        const std::int32_t code = table.Codes[i];
        // A code fits when reducing it to the element type gives it back unchanged. With ctInt,
        // 40000 wraps to -25536 and is refused; with ctWord it stays 40000. The detour through
        // double loses nothing, as a double holds every 32-bit integer exactly.
        if (ReducedTableCode(codeType, static_cast<double>(code)) != code)
            throw Error(msg::FormatShapedCodeOutOfType(code, ElementTypeName(codeType)));
        // Equal neighbours are refused too: codes 100, 100 raise at index 1.
        if (i > 0 && code <= table.Codes[i - 1])
            throw Error(msg::FormatShapedCodesNotRising(i, code, table.Codes[i - 1]));
    }
}

// Needs at least one temperature, since the last knot is found from the count less one;
// CheckedShapedTable sees to that by calling CheckTemperatures first.
void CheckKnots(const TIndexedTable& table) {
    // Must come before the shift below, which is undefined for a negative count or one as wide as
    // the type.
    if (table.Shift < 0 || table.Shift > kMaxIndexShift)
        throw Error(msg::FormatIndexShiftOutOfRange(std::to_string(kMaxIndexShift),
                                                    std::to_string(table.Shift)));
    const std::int64_t step = std::int64_t{1} << table.Shift;
    if (table.FirstCode % step != 0)
        throw Error(msg::FormatShapedFirstCodeNotMultiple(table.FirstCode, step));
    // Computed in 64 bits so that a knot past the 32-bit range is seen rather than wrapped. First
    // code 256, shift 4 and five temperatures give step 16 and last knot 256 + 4 * 16 = 320.
    const std::int64_t last =
        table.FirstCode + static_cast<std::int64_t>(table.Temperatures.Size() - 1) * step;
    if (last > std::numeric_limits<std::int32_t>::max())
        throw Error(msg::FormatShapedCodeOutOfType(last, "LONG"));
}

void CheckTemperatures(const TStoredTemperatures& stored) {
    if (stored.Size() == 0)
        throw Error(std::string(msg::kShapedTableEmpty));
    // Hundredths are integers and cannot be infinite or NaN. For floats the check matters because
    // FloatLiteral would turn such a value into text that is no C literal.
    if (!stored.Centi)
        for (const float degrees : stored.Degrees)
            if (!std::isfinite(degrees))
                throw Error(std::string(msg::kShapedTemperatureNotFinite));
}

// The reason is placed inside a C comment, so its text must not contain the characters that close
// one.
std::string CentiSwitch(const TStoredTemperatures& stored) {
    if (stored.Centi)
        return "1";
    return "0 /* " + FloatTemperaturesAbsence(stored) + " */";
}

/// The stored temperatures as 32-bit values for a block: hundredths, or the bits of floats.
std::vector<std::int32_t> TemperatureWords(const TStoredTemperatures& stored) {
    std::vector<std::int32_t> words;
    words.reserve(stored.Size());
    // Hundredths are merely widened. A float keeps its bit pattern, not its value: 25.0f becomes
    // 0x41C80000, or 1103626240, which an Intel block then writes as the words 16840 and 0.
    if (stored.Centi)
        words.assign(stored.Hundredths.begin(), stored.Hundredths.end());
    else
        for (const float degrees : stored.Degrees)
            words.push_back(std::bit_cast<std::int32_t>(degrees));
    return words;
}

// The block is a temporary and Bytes returns a reference into it; returning std::string by value
// copies the text before the block is destroyed.
std::string Block(std::vector<std::int32_t> values, TCType type, TTableBlock::TForm form) {
    return TTableBlock(std::make_shared<const std::vector<std::int32_t>>(std::move(values)), type,
                       form)
        .Bytes();
}

TTableBlock::TForm AsmForm(TAsmDialect dialect) {
    return dialect == TAsmDialect::adGnu ? TTableBlock::TForm::tfGnuAsm
                                         : TTableBlock::TForm::tfIntelAsm;
}

/// The C initialisers of float temperatures: lines of eight literals as the C blocks lay
/// out their codes, each line ended by CR LF.
std::string FloatBlock(const std::vector<float>& degrees) {
    constexpr std::size_t kPerLine = 8;
    std::string text;
    for (std::size_t i = 0; i < degrees.size(); ++i) {
        text += i % kPerLine == 0 ? "    " : " ";
        text += FloatLiteral(degrees[i]);
        if (i + 1 < degrees.size())
            text += ',';
        // Either condition ends the line, so exactly eight values still give a single line end.
        // Ten values give a line of eight, closed by a comma, and a line of two without one.
        if (i % kPerLine == kPerLine - 1 || i + 1 == degrees.size())
            text += "\r\n";
    }
    return text;
}

// In assembler, floats travel as ctLong because their bits fill 32 bits, while hundredths need
// only the 16 bits of ctInt. In C, floats stay readable literals.
std::string TemperatureBlock(const TStoredTemperatures& stored, TGeneratedOutput output,
                             TAsmDialect dialect) {
    if (IsAssemblerOutput(output))
        return Block(TemperatureWords(stored), stored.Centi ? TCType::ctInt : TCType::ctLong,
                     AsmForm(dialect));
    if (stored.Centi)
        return Block(TemperatureWords(stored), TCType::ctInt, TTableBlock::TForm::tfC);
    return FloatBlock(stored.Degrees);
}

/// The directive of the codes: the include's as the uniform include writes it.
std::string_view AsmCodeDirective(TGeneratedOutput output, TCType type) {
    return output == TGeneratedOutput::goAsmInclude ? AsmIncludeDirective(type)
                                                    : AsmDataDirective(type);
}

}  // namespace

const std::vector<std::string_view>& ShapedPlaceholdersOf(TGeneratedOutput output,
                                                          TTableShape shape) {
    // Both shapes lie in one flat vector, four outputs each, breakpoints first. The loops must
    // keep that order for the index below to hold: the indexed shape with output 2 is found at 1 *
    // 4 + 2 = 6.
    static const auto lists = [] {
        std::vector<std::vector<std::string_view>> all;
        for (const TTableShape s : {TTableShape::tsBreakpoints, TTableShape::tsIndexed})
            for (int o = 0; o < 4; ++o)
                all.push_back(PlaceholderList(static_cast<TGeneratedOutput>(o), s));
        return all;
    }();
    const int row = shape == TTableShape::tsIndexed ? 1 : 0;
    return lists[static_cast<std::size_t>(row * 4 + static_cast<int>(output))];
}

// The result refers to the table that options.Shaped points to, not to a copy, so that table must
// outlive its use.
const TShapedTable& CheckedShapedTable(const TGenerationOptions& options, TCType codeType) {
    const TTableShape shape = options.Templates.Shape;
    const TShapedTable* table = options.Shaped;
    if (table == nullptr || table->Shape != shape)
        throw Error(msg::FormatShapedTableMissing(
            ShapeName(shape),
            table == nullptr ? std::nullopt : std::optional(ShapeName(table->Shape))));
    // Runs before the check of the shape, which relies on the table not being empty.
    CheckTemperatures(table->Temperatures());
    if (shape == TTableShape::tsIndexed)
        CheckKnots(table->Indexed);
    else
        CheckCodes(table->Breakpoints, codeType);
    return *table;
}

void ReplaceShapedPlaceholders(std::string& text, TGeneratedOutput output,
                               const TThermistorConfiguration& configuration,
                               const TShapedTable& table, TAsmDialect dialect) {
    const TCType codeType = configuration.ElementType;
    const TStoredTemperatures& stored = table.Temperatures();
    const bool assembler = IsAssemblerOutput(output);
    const auto entries = static_cast<long long>(stored.Size());
    const auto replace = [&](std::string_view placeholder, const auto& value) {
        ReplacePlaceholder(text, placeholder, value);
    };
    replace("%IDENTIFIER_NAME%", configuration.Identifier);
    replace("%PART_NUMBER%", configuration.PartNumber);
    replace("%TABLE_SIZE%", assembler ? AsmTableSize(entries) : std::to_string(entries));
    if (!assembler) {
        replace("%C_TYPE%", ElementTypeName(codeType));
        replace("%CODE_TYPE%", ElementCTypeNames[static_cast<int>(codeType)]);
    }
    replace("%TEMP_MIN%", FormatGeneral(configuration.TempratureMin, '.'));
    replace("%TEMP_MAX%", FormatGeneral(configuration.TempratureMax, '.'));
    // The codes come from the entries themselves, unlike the temperature limits above, which are
    // those of the configuration. EntryCount() - 1 needs a table with an entry.
    replace("%CODE_MIN%", IntegerConstant(table.EntryCode(0)));
    replace("%CODE_MAX%", IntegerConstant(table.EntryCode(table.EntryCount() - 1)));
    if (table.Shape == TTableShape::tsIndexed) {
        replace("%FIRST_CODE%", IntegerConstant(table.Indexed.FirstCode));
        replace("%INDEX_SHIFT%", std::to_string(table.Indexed.Shift));
        // CheckKnots has bounded the shift by kMaxIndexShift, so the int shift cannot overflow;
        // shift 4 gives 16.
        replace("%INDEX_STEP%", std::to_string(1 << table.Indexed.Shift));
    }
    replace("%TABLE_BYTES%", std::to_string(TableBytes(table, codeType)));
    if (assembler) {
        replace("%TEMP_CENTI%", stored.Centi ? "1" : "0");
        replace("%TEMP_BYTES%", std::to_string(stored.ElementBytes()));
    } else {
        replace("%TEMP_TYPE%", stored.Centi ? "int16_t" : "float");
        replace("%CENTI_LOOKUP%", CentiSwitch(stored));
    }
    replace("%THERM_TYPE%", ThermistorTypeText(configuration.ThermistorType));
    if (assembler) {
        // The dialect plays no part in this name: in the assembler source ctChar gives DBCOND and
        // ctInt gives DWCOND, for GNU as well.
        replace("%BYTE_LEN%", std::string(AsmCodeDirective(output, codeType)) + "COND");
        replace("%ELEMENT_BYTES%", std::to_string(ElementTypeBytes(codeType)));
    }
    // PlaceholderList names no data blocks for the include, so nothing is left to replace.
    if (output == TGeneratedOutput::goAsmInclude)
        return;
    if (table.Shape == TTableShape::tsBreakpoints)
        replace("%CODE_DATA%", Block(table.Breakpoints.Codes, codeType,
                                     assembler ? AsmForm(dialect) : TTableBlock::TForm::tfC));
    replace("%TEMP_DATA%", TemperatureBlock(stored, output, dialect));
}

std::string FloatLiteral(float value) {
    char buffer[64];
    // Without a format or precision, to_chars gives the shortest text that reads back to the same
    // float, and it ignores the locale, so the separator is a point.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // A bare 25f is not valid C, so 25 becomes 25.0f. Text with a point or an exponent, such as
    // 0.1 or 1e+20, only needs the suffix.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text + "f";
}

}  // namespace quenlox
