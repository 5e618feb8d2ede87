#include "codegen/Templates.h"

#include <algorithm>
#include <string>

#include "codegen/CentiLookup.h"
#include "codegen/OutputNames.h"
#include "codegen/TableFormat.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

/// The position of the first CR or LF at or after `from`, or the text's size.
std::size_t FindLineBreak(std::string_view text, std::size_t from) {
    return static_cast<std::size_t>(std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from),
                                                 text.end(),
                                                 [](char c) { return IsLineBreak(c); }) -
                                    text.begin());
}

bool HasLineBreak(std::string_view text) {
    return FindLineBreak(text, 0) != text.size();
}

std::string ElementTypeName(TCType type) {
    const auto index = static_cast<int>(type);
    if (index < 0 || index >= kElementTypeCount)
        throw Error(std::string(msg::kUnknownError));
    return std::string(ElementTypeNames[index]);
}

std::string Temperature(long double value) {
    return FormatGeneral(value, '.');
}

std::string ThermistorTypeText(TThermistorType type) {
    return type == TThermistorType::ttPTC ? "THERM_PTC" : "THERM_NTC";
}

std::string CTableSize(const TTableData& table) {
    return std::to_string(table.Count);
}
std::string AsmTableSize(const TTableData& table) {
    return "  " + FormatInteger(table.Count, 6);
}

/// The include's directive: one byte per table entry for the 8-bit types and the 32-bit
/// types alike, words for the 16-bit types.
std::string_view AsmIncludeDirective(TCType type) {
    if (type == TCType::ctLong || type == TCType::ctDword)
        return "DB";
    return AsmDataDirective(type);
}

}  // namespace

std::string NormalizeLines(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 32 + 2);
    for (std::size_t start = 0;;) {
        const std::size_t lineBreak = FindLineBreak(bytes, start);
        text.append(bytes.substr(start, lineBreak - start));
        if (lineBreak == bytes.size())
            break;
        text += "\r\n";
        const bool crLf = bytes[lineBreak] == '\r' && lineBreak + 1 < bytes.size() &&
                          bytes[lineBreak + 1] == '\n';
        start = lineBreak + (crLf ? 2 : 1);
    }
    if (!bytes.empty() && !IsLineBreak(bytes.back()))
        text += "\r\n";
    return text;
}

namespace {

/// The first occurrence of `placeholder` (ASCII letters in any case) at or after `from`,
/// or npos. A first character without case (every shipped placeholder starts with '%') is
/// found by the library's fast search, so a text is not walked byte by byte.
std::size_t FindPlaceholder(std::string_view text, std::string_view placeholder, std::size_t from) {
    const std::size_t length = placeholder.size();
    const char firsts[] = {LowerAscii(placeholder[0]), UpperAscii(placeholder[0])};
    const bool cased = firsts[0] != firsts[1];
    for (std::size_t pos = from;; ++pos) {
        pos = cased ? text.find_first_of(std::string_view(firsts, 2), pos)
                    : text.find(firsts[0], pos);
        if (pos == text.npos || length > text.size() - pos)
            return text.npos;
        if (EqualsIgnoringCase(text.substr(pos + 1, length - 1), placeholder.substr(1)))
            return pos;
    }
}

std::size_t CountPlaceholder(std::string_view text, std::string_view placeholder) {
    std::size_t count = 0;
    for (std::size_t pos = 0; (pos = FindPlaceholder(text, placeholder, pos)) != text.npos;
         pos += placeholder.size())
        ++count;
    return count;
}

/// The most bytes one inserted value can take once its line ends are CR LF: each lone CR
/// or LF gains at most one byte.
std::size_t BytesPerValue(std::string_view value) {
    if (!HasLineBreak(value))
        return value.size();
    return value.size() +
           static_cast<std::size_t>(std::count_if(value.begin(), value.end(), IsLineBreak));
}

/// Raises the size limit's message before a replacement that would exceed it is built.
void CheckExpandedSize(std::string_view text, std::string_view placeholder, std::size_t perValue,
                       std::size_t count) {
    const std::size_t limit = kMaxExpandedTextBytes;
    const std::size_t kept = text.size() - count * placeholder.size();
    if (kept > limit || (count > 0 && perValue > (limit - kept) / count))
        throw Error(msg::FormatExpandedTextTooLarge(placeholder, limit));
}

/// Every occurrence of `placeholder` in `text` replaced by `value`, without touching line
/// ends; false (and `text` unchanged) when there is none. `perValue` bounds the bytes each
/// inserted value will take for the size limit.
bool Substitute(std::string& text, std::string_view placeholder, std::string_view value,
                std::size_t perValue) {
    const std::size_t length = placeholder.size();
    if (length == 0 || text.size() < length)
        return false;
    const std::size_t count = CountPlaceholder(text, placeholder);
    if (count == 0)
        return false;
    CheckExpandedSize(text, placeholder, perValue, count);
    std::string out;
    out.reserve(text.size() - count * length + count * value.size());
    std::size_t copied = 0;
    for (std::size_t pos = 0; (pos = FindPlaceholder(text, placeholder, pos)) != text.npos;) {
        out.append(text, copied, pos - copied);
        out.append(value);
        pos += length;
        copied = pos;
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    return true;
}

/// True when NormalizeLines would return `text` unchanged: every CR is followed by LF,
/// every LF follows a CR, and a text that is not empty ends with CR LF.
bool HasNormalLines(std::string_view text) {
    if (text.empty())
        return true;
    if (text.size() < 2 || text[text.size() - 2] != '\r' || text.back() != '\n')
        return false;
    for (std::size_t pos = 0; (pos = FindLineBreak(text, pos)) != text.size(); pos += 2)
        if (text[pos] != '\r' || pos + 1 >= text.size() || text[pos + 1] != '\n')
            return false;
    return true;
}

/// ReplacePlaceholder for a value whose line ends are all CR LF already (a table block),
/// made only when the placeholder occurs: the same text, without normalizing again a text
/// whose lines are already normal.
template <typename MakeValue>
void ReplaceWithNormalLines(std::string& text, std::string_view placeholder, MakeValue makeValue) {
    if (FindPlaceholder(text, placeholder, 0) == std::string::npos)
        return;
    const std::string_view value = makeValue();
    const bool normal = HasNormalLines(text);
    if (Substitute(text, placeholder, value, value.size()) && !normal && HasLineBreak(value))
        text = NormalizeLines(text);
}

/// The table block of the C outputs. The codes are checked even where no table is shown.
void ReplaceCTable(std::string& text, TTableTexts& tableTexts) {
    tableTexts.Codes();
    ReplaceWithNormalLines(text, "%TABLE_DATA%",
                           [&tableTexts]() -> std::string_view { return tableTexts.CBlock(); });
}

void ReplaceAsmTable(std::string& text, TTableTexts& tableTexts) {
    tableTexts.Codes();
    ReplaceWithNormalLines(text, "%TABLE_DATA%",
                           [&tableTexts]() -> std::string_view { return tableTexts.AsmBlock(); });
}

/// The replacements that the C header and the C source share, after the identifier.
void ReplaceCCommon(std::string& text, const TThermistorConfiguration& configuration,
                    const TTableData& table, TTableTexts& tableTexts) {
    ReplacePlaceholder(text, "%IDENTIFIER_NAME%", configuration.Identifier);
    ReplacePlaceholder(text, "%PART_NUMBER%", configuration.PartNumber);
    ReplacePlaceholder(text, "%TABLE_SIZE%", CTableSize(table));
    ReplacePlaceholder(text, "%C_TYPE%", ElementTypeName(configuration.ElementType));
    ReplacePlaceholder(text, "%TEMP_MIN%", Temperature(configuration.TempratureMin));
    ReplacePlaceholder(text, "%TEMP_MAX%", Temperature(configuration.TempratureMax));
    ReplacePlaceholder(text, "%TEMP_STEP%", Temperature(configuration.TemperatureSteps));
    const TCentiLookup centi = CentiLookupFor(configuration, table);
    ReplacePlaceholder(text, "%CENTI_LOOKUP%", CentiLookupSwitch(centi));
    ReplacePlaceholder(text, "%TEMP_MIN_CENTI%", CentiMinText(centi));
    ReplacePlaceholder(text, "%TEMP_STEP_CENTI%", CentiStepText(centi));
    ReplacePlaceholder(text, "%THERM_TYPE%", ThermistorTypeText(configuration.ThermistorType));
    ReplaceCTable(text, tableTexts);
}

/// The replacements of both assembler outputs up to the directive.
void ReplaceAsmCommon(std::string& text, const TThermistorConfiguration& configuration,
                      const TTableData& table, std::string_view directive) {
    ReplacePlaceholder(text, "%PART_NUMBER%", configuration.PartNumber);
    ReplacePlaceholder(text, "%IDENTIFIER_NAME%", configuration.Identifier);
    ReplacePlaceholder(text, "%TABLE_SIZE%", AsmTableSize(table));
    ReplacePlaceholder(text, "%TEMP_MIN%", Temperature(configuration.TempratureMin));
    ReplacePlaceholder(text, "%TEMP_MAX%", Temperature(configuration.TempratureMax));
    ReplacePlaceholder(text, "%TEMP_STEP%", Temperature(configuration.TemperatureSteps));
    ReplacePlaceholder(text, "%THERM_TYPE%", ThermistorTypeText(configuration.ThermistorType));
    ReplacePlaceholder(text, "%BYTE_LEN%", std::string(directive) + "COND");
}

}  // namespace

void ReplacePlaceholder(std::string& text, std::string_view placeholder, std::string_view value) {
    if (Substitute(text, placeholder, value, BytesPerValue(value)) && HasLineBreak(value))
        text = NormalizeLines(text);
}

std::string TemplatePath(const std::string& folder, std::string_view name) {
    if (folder.empty())
        return std::string(name);
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + std::string(name);
}

std::vector<std::string> TemplatePaths(const std::string& folder) {
    std::vector<std::string> paths;
    for (std::string_view name : {kCHeaderTemplateName, kCSourceTemplateName,
                                  kAsmSourceTemplateName, kAsmIncludeTemplateName})
        paths.push_back(TemplatePath(folder, name));
    return paths;
}

std::string LoadTemplate(const std::string& folder, std::string_view name) {
    const std::string path = TemplatePath(folder, name);
    std::string bytes;
    if (auto reason = TryReadFile(path, bytes, kMaxTemplateFileBytes))
        throw Error(msg::FormatCannotOpenFile(path, *reason));
    return NormalizeLines(bytes);
}

std::string ExpandCHeader(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, TTableTexts& tableTexts,
                          std::string_view runStamp) {
    ReplacePlaceholder(text, kRunStampPlaceholder, runStamp);
    ReplaceCCommon(text, configuration, table, tableTexts);
    return text;
}

std::string ExpandCSource(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view baseFileName,
                          TTableTexts& tableTexts, std::string_view runStamp) {
    ReplacePlaceholder(text, kRunStampPlaceholder, runStamp);
    ReplacePlaceholder(text, "%C_HEADER_FILE%", FileNameOf(GeneratedFileName(baseFileName, ".h")));
    ReplaceCCommon(text, configuration, table, tableTexts);
    return text;
}

std::string ExpandAsmSource(std::string text, const TThermistorConfiguration& configuration,
                            const TTableData& table, TTableTexts& tableTexts,
                            std::string_view runStamp) {
    ReplacePlaceholder(text, kRunStampPlaceholder, runStamp);
    ReplaceAsmCommon(text, configuration, table, AsmDataDirective(configuration.ElementType));
    ReplaceAsmTable(text, tableTexts);
    return text;
}

std::string ExpandAsmInclude(std::string text, const TThermistorConfiguration& configuration,
                             const TTableData& table, std::string_view runStamp) {
    ReplacePlaceholder(text, kRunStampPlaceholder, runStamp);
    ReplaceAsmCommon(text, configuration, table, AsmIncludeDirective(configuration.ElementType));
    return text;
}

std::string ExpandCHeader(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view runStamp) {
    TTableTexts tableTexts(table, configuration.ElementType);
    return ExpandCHeader(std::move(text), configuration, table, tableTexts, runStamp);
}

std::string ExpandCSource(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view baseFileName,
                          std::string_view runStamp) {
    TTableTexts tableTexts(table, configuration.ElementType);
    return ExpandCSource(std::move(text), configuration, table, baseFileName, tableTexts, runStamp);
}

std::string ExpandAsmSource(std::string text, const TThermistorConfiguration& configuration,
                            const TTableData& table, std::string_view runStamp) {
    TTableTexts tableTexts(table, configuration.ElementType);
    return ExpandAsmSource(std::move(text), configuration, table, tableTexts, runStamp);
}

std::string GenerateCHeader(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            TTableTexts& tableTexts, std::string_view runStamp) {
    return ExpandCHeader(LoadTemplate(templateFolder, kCHeaderTemplateName), configuration, table,
                         tableTexts, runStamp);
}

std::string GenerateCSource(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view baseFileName, TTableTexts& tableTexts,
                            std::string_view runStamp) {
    return ExpandCSource(LoadTemplate(templateFolder, kCSourceTemplateName), configuration, table,
                         baseFileName, tableTexts, runStamp);
}

std::string GenerateAsmSource(const std::string& templateFolder,
                              const TThermistorConfiguration& configuration,
                              const TTableData& table, TTableTexts& tableTexts,
                              std::string_view runStamp) {
    return ExpandAsmSource(LoadTemplate(templateFolder, kAsmSourceTemplateName), configuration,
                           table, tableTexts, runStamp);
}

std::string GenerateCHeader(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view runStamp) {
    return ExpandCHeader(LoadTemplate(templateFolder, kCHeaderTemplateName), configuration, table,
                         runStamp);
}

std::string GenerateCSource(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view baseFileName, std::string_view runStamp) {
    return ExpandCSource(LoadTemplate(templateFolder, kCSourceTemplateName), configuration, table,
                         baseFileName, runStamp);
}

std::string GenerateAsmSource(const std::string& templateFolder,
                              const TThermistorConfiguration& configuration,
                              const TTableData& table, std::string_view runStamp) {
    return ExpandAsmSource(LoadTemplate(templateFolder, kAsmSourceTemplateName), configuration,
                           table, runStamp);
}

std::string GenerateAsmInclude(const std::string& templateFolder,
                               const TThermistorConfiguration& configuration,
                               const TTableData& table, std::string_view runStamp) {
    return ExpandAsmInclude(LoadTemplate(templateFolder, kAsmIncludeTemplateName), configuration,
                            table, runStamp);
}

}  // namespace quenlox
