/*
 * Turns template files into the C header, C source, assembler source and assembler include of one
 * table. A generation loads a template, notes its line end, brings the text to CR LF lines,
 * replaces the placeholders and applies the chosen line end last. For the uniform shape the small
 * values go in first; the table block is then kept beside the text as offsets and a shared
 * pointer, and %MADE_FROM% is replaced last, moving those offsets. Placeholders match in any ASCII
 * case, and the size limit is checked before a replacement is built.
 */
#include "codegen/Templates.h"

#include <algorithm>
#include <string>

#include "codegen/CentiLookup.h"
#include "codegen/OutputNames.h"
#include "codegen/ShapedTemplates.h"
#include "codegen/TableFormat.h"
#include "codegen/TableShape.h"
#include "codegen/TemplateTexts.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

// Works on the ASCII range alone, so bytes of UTF-8 sequences pass through unchanged and the
// result does not depend on the locale.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The form of std::equal with both ends given makes texts of different lengths unequal instead
    // of reading past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

/// The position of the first CR or LF at or after `from`, or the text's size.
std::size_t FindLineBreak(std::string_view text, std::size_t from) {
    // When no break is found, find_if returns the end, and the subtraction then yields the text's
    // size. Callers test for that value, not for npos.
    return static_cast<std::size_t>(std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from),
                                                 text.end(),
                                                 [](char c) { return IsLineBreak(c); }) -
                                    text.begin());
}

bool HasLineBreak(std::string_view text) {
    return FindLineBreak(text, 0) != text.size();
}

std::string Temperature(long double value) {
    return FormatGeneral(value, '.');
}

std::string CTableSize(const TTableData& table) {
    return std::to_string(table.Count);
}
}  // namespace

std::string_view ElementTypeName(TCType type) {
    // An enum variable can hold a number without an enumerator, so the index is checked on both
    // sides before it reaches the array.
    const auto index = static_cast<int>(type);
    if (index < 0 || index >= kElementTypeCount)
        throw Error(std::string(msg::kUnknownError));
    return ElementTypeNames[index];
}

bool IsAssemblerOutput(TGeneratedOutput output) {
    return output == TGeneratedOutput::goAsmSource || output == TGeneratedOutput::goAsmInclude;
}

std::string_view ThermistorTypeText(TThermistorType type) {
    return type == TThermistorType::ttPTC ? "THERM_PTC" : "THERM_NTC";
}

// A count of 166 gives five blanks and then 166: two fixed ones and three from the padding to six
// columns.
std::string AsmTableSize(long long count) {
    return "  " + FormatInteger(count, 6);
}

std::string_view AsmIncludeDirective(TCType type) {
    // AsmDataDirective answers "DW" for the two 32-bit types, so they must be caught before it is
    // asked.
    if (type == TCType::ctLong || type == TCType::ctDword)
        return "DB";
    return AsmDataDirective(type);
}

// Turns CR LF, a lone CR and a lone LF into CR LF and closes a text that does not end with a
// break: "a\nb" becomes "a\r\nb\r\n". An empty text stays empty. Running it on its own result
// changes nothing, which HasNormalLines relies on.
std::string NormalizeLines(std::string_view bytes) {
    std::string text;
    // Room for one added byte in 32 and for a closing CR LF. This is an estimate: a text with many
    // short LF lines makes the string grow further.
    text.reserve(bytes.size() + bytes.size() / 32 + 2);
    for (std::size_t start = 0;;) {
        const std::size_t lineBreak = FindLineBreak(bytes, start);
        text.append(bytes.substr(start, lineBreak - start));
        // Leaves before a CR LF is added, because the last piece has no break behind it.
        if (lineBreak == bytes.size())
            break;
        text += "\r\n";
        // CR LF is stepped over as one break; otherwise its LF would start an empty line. In
        // "a\r\r\nb" the first CR stands alone and the pair follows, which makes two breaks.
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
    // The placeholder must not be empty, since its first character is read here. Substitute turns
    // empty ones away before it searches; the other callers pass fixed names.
    const std::size_t length = placeholder.size();
    const char firsts[] = {LowerAscii(placeholder[0]), UpperAscii(placeholder[0])};
    const bool cased = firsts[0] != firsts[1];
    for (std::size_t pos = from;; ++pos) {
        pos = cased ? text.find_first_of(std::string_view(firsts, 2), pos)
                    : text.find(firsts[0], pos);
        // The npos test has to come first, or the subtraction would wrap. Once fewer bytes remain
        // than the placeholder has, no later position can match either, so the search ends.
        if (pos == text.npos || length > text.size() - pos)
            return text.npos;
        // The first character has already matched, so the rest is compared. On a mismatch the
        // search goes on one byte further.
        if (EqualsIgnoringCase(text.substr(pos + 1, length - 1), placeholder.substr(1)))
            return pos;
    }
}

// Steps over a whole placeholder after each hit, the same walk that Substitute and WithTableBlock
// make. Their size check and reserve depend on this count being equal to the number of
// replacements they perform.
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
    // "a\nb" has 3 bytes and one break, so the bound is 4, the exact length of "a\r\nb". For a
    // value that already has CR LF the bound is too high, as its CR and LF are both counted:
    // "a\r\nb" gives 6 for 4 bytes.
    if (!HasLineBreak(value))
        return value.size();
    return value.size() +
           static_cast<std::size_t>(std::count_if(value.begin(), value.end(), IsLineBreak));
}

/// Raises the size limit's message before a replacement that would exceed it is built.
void CheckExpandedSize(std::string_view text, std::string_view placeholder, std::size_t perValue,
                       std::size_t count) {
    const std::size_t limit = kMaxExpandedTextBytes;
    // Cannot wrap, because the counted placeholders do not overlap and all lie within the text.
    const std::size_t kept = text.size() - count * placeholder.size();
    // Divides instead of multiplying, so that a huge value cannot overflow the product. With a
    // limit of 100, 40 bytes kept and 3 occurrences, a value may take 60 / 3 = 20 bytes; 21
    // raises. The count is tested before the division.
    if (kept > limit || (count > 0 && perValue > (limit - kept) / count))
        throw Error(msg::FormatExpandedTextTooLarge(placeholder, limit));
}

/// Every occurrence of `placeholder` in `text` replaced by `value`, without touching line
/// ends; false (and `text` unchanged) when there is none. `perValue` bounds the bytes each
/// inserted value will take for the size limit.
bool Substitute(std::string& text, std::string_view placeholder, std::string_view value,
                std::size_t perValue) {
    const std::size_t length = placeholder.size();
    // Must stand before the count, as FindPlaceholder reads the placeholder's first character.
    if (length == 0 || text.size() < length)
        return false;
    const std::size_t count = CountPlaceholder(text, placeholder);
    if (count == 0)
        return false;
    CheckExpandedSize(text, placeholder, perValue, count);
    std::string out;
    // The count makes this the exact final size, so the appends below do not reallocate.
    out.reserve(text.size() - count * length + count * value.size());
    std::size_t copied = 0;
    // The search runs over the old text while the result grows in `out`, so a placeholder's name
    // inside the inserted value is not replaced in this pass and cannot cause an endless loop. A
    // later call for another placeholder does search the inserted values, so the order of the
    // calls matters.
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
    // Tests the end first, which is cheap and rejects a missing last break. The loop then looks
    // for a lone CR or LF further in: "a\r\r\n" passes this test and fails there, at the first CR.
    if (text.size() < 2 || text[text.size() - 2] != '\r' || text.back() != '\n')
        return false;
    for (std::size_t pos = 0; (pos = FindLineBreak(text, pos)) != text.size(); pos += 2)
        if (text[pos] != '\r' || pos + 1 >= text.size() || text[pos + 1] != '\n')
            return false;
    return true;
}

/// A text during its expansion whose table block stands at `Places`: offsets into Text, not
/// falling; no block when Places is empty.
struct TTextWithTable {
    std::string Text;
    // Offsets count the bytes of Text without any block. Two may be equal:
    // "A%TABLE_DATA%%TABLE_DATA%B" becomes the text "AB" with the places 1 and 1, and the block
    // then stands there twice.
    std::vector<std::size_t> Places;
    // Shared with the TTableTexts that made it, so several outputs can show one block without
    // copies. Null when the text has no place for it.
    std::shared_ptr<const TTableBlock> Block;

    /// The block written into the text at each of its places.
    void Embed() {
        // Without places Block may be null, so this return must come before its size is asked.
        if (Places.empty())
            return;
        std::string text;
        text.reserve(Text.size() + Places.size() * Block->Size());
        std::size_t copied = 0;
        for (const std::size_t place : Places) {
            text.append(Text, copied, place - copied);
            // Bytes() writes the block out in full and keeps it, so embedding costs the memory
            // that holding the block apart saves.
            text += Block->Bytes();
            copied = place;
        }
        text.append(Text, copied, std::string::npos);
        Text = std::move(text);
        // From here on the text is plain: BlockBytes returns 0 and Take hands over no places.
        // Keeping the places would count and show the block a second time.
        Places.clear();
        Block.reset();
    }
    /// The bytes of the block written at all of its places.
    std::size_t BlockBytes() const { return Places.size() * (Block ? Block->Size() : 0); }
    /// Whether a block stands on the line of the offset `pos` before it.
    bool BlockOnLineBefore(std::size_t pos) const {
        // upper_bound finds the first place beyond `pos`, so the one before it is the last at or
        // before `pos`. A block exactly at `pos` counts as standing before it.
        const auto after = std::upper_bound(Places.begin(), Places.end(), pos);
        if (after == Places.begin())
            return false;
        const std::size_t place = *(after - 1);
        // The block is on the line of `pos` when no LF lies between them. For a place at 3 and
        // `pos` at 8, an LF at 5 gives false and one at 20 gives true; npos, the largest value,
        // gives true as well.
        return Text.find('\n', place) >= pos;
    }
    // Moves the members out, so this is the last call on the object.
    TGeneratedText Take() {
        return TGeneratedText(std::move(Text), std::move(Places), std::move(Block));
    }
};

/// `text` with every occurrence of `placeholder` standing for `block`, found as
/// ReplacePlaceholder finds them and checked against the size limit as it checks them. The
/// text before the table is CR LF lines throughout, as is the block; a text that is not
/// (which no replacement before the table leaves) is expanded and normalized whole, as
/// ReplacePlaceholder would.
TTextWithTable WithTableBlock(std::string text, std::string_view placeholder,
                              const std::shared_ptr<const TTableBlock>& block) {
    if (FindPlaceholder(text, placeholder, 0) == std::string::npos)
        return {std::move(text), {}, nullptr};
    // Offsets are only used for a text whose lines are already CR LF. Otherwise normalizing after
    // the insertion would shift bytes around the places, so this branch writes the block into the
    // text and returns no places.
    if (!HasNormalLines(text)) {
        const std::string_view value = block->Bytes();
        // The block's lines end with CR LF already, so its plain size is the bound. An empty table
        // has an empty block without breaks, and the text is then not normalized.
        if (Substitute(text, placeholder, value, value.size()) && HasLineBreak(value))
            text = NormalizeLines(text);
        return {std::move(text), {}, nullptr};
    }
    // The block is not copied here, but the limit applies to the text as it will be written.
    // Size() is known without writing the block.
    CheckExpandedSize(text, placeholder, block->Size(), CountPlaceholder(text, placeholder));
    TTextWithTable split;
    split.Text.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t pos = 0; (pos = FindPlaceholder(text, placeholder, pos)) != text.npos;) {
        split.Text.append(text, copied, pos - copied);
        // Taken after the preceding text is appended, so the offset refers to the text without
        // placeholders: "ab%TABLE_DATA%cd" gives "abcd" and the place 2.
        split.Places.push_back(split.Text.size());
        pos += placeholder.size();
        copied = pos;
    }
    split.Text.append(text, copied, std::string::npos);
    split.Block = block;
    return split;
}

/// The table block of the C outputs. The codes are checked even where no table is shown.
TTextWithTable WithCTable(std::string text, TTableTexts& tableTexts) {
    // The block is made as an argument, before the template is searched. That is why a code that
    // cannot be reduced raises even for a template without %TABLE_DATA%.
    return WithTableBlock(std::move(text), "%TABLE_DATA%", tableTexts.CTableBlock());
}

TTextWithTable WithAsmTable(std::string text, TTableTexts& tableTexts, TAsmDialect dialect) {
    return WithTableBlock(std::move(text), "%TABLE_DATA%", tableTexts.AsmTableBlock(dialect));
}

/// Raises the size limit's message when the text, with `lines` joined in place of every
/// `placeholder` (each line after the first after CR LF and the placeholder line's start)
/// and the block at each of its places, would exceed it.
void CheckMadeFromSize(const TTextWithTable& text, std::string_view placeholder,
                       const std::vector<std::string>& lines) {
    // Adds up the final size without building it: kept + count * joined + breaks * (2 * count +
    // prefixes). Take two placeholders, each after a 3-byte line start, and the lines "ab" and
    // "cde". Then joined is 5, breaks is 1 and prefixes is 6, which adds 10 + 4 + 6 = 20 bytes, 10
    // for each placeholder.
    std::size_t count = 0;
    std::size_t prefixes = 0;
    for (std::size_t pos = 0;
         (pos = FindPlaceholder(text.Text, placeholder, pos)) != text.Text.npos;
         pos += placeholder.size()) {
        const std::size_t lineEnd = text.Text.find_last_of('\n', pos);
        // With the LF at 10 and the placeholder at 14, the line start has 3 bytes. On the first
        // line there is no LF, and `pos` itself is the length.
        prefixes += lineEnd == text.Text.npos ? pos : pos - lineEnd - 1;
        ++count;
    }
    std::size_t joined = 0;
    for (const std::string& line : lines) joined += line.size();
    // An empty list would make size() - 1 wrap to a huge number.
    const std::size_t breaks = lines.empty() ? 0 : lines.size() - 1;
    const std::size_t limit = kMaxExpandedTextBytes;
    const std::size_t kept = text.Text.size() - count * placeholder.size() + text.BlockBytes();
    // Each term is checked against what is left of the limit, so that none overflows.
    const auto exceeds = [](std::size_t room, std::size_t times, std::size_t each) {
        return times > 0 && each > room / times;
    };
    // The test of `kept` comes first, so that limit - kept cannot wrap in the second one.
    if (kept > limit || exceeds(limit - kept, count, joined))
        throw Error(msg::FormatExpandedTextTooLarge(placeholder, limit));
    const std::size_t room = limit - kept - count * joined;
    // The second test subtracts what the first has just shown to fit, so the order of the two must
    // stay.
    if (exceeds(room, breaks, 2 * count) || exceeds(room - breaks * 2 * count, breaks, prefixes))
        throw Error(msg::FormatExpandedTextTooLarge(placeholder, limit));
}

/// Every occurrence of %MADE_FROM% replaced by the lines, joined so that each line after
/// the first starts with what stands before the placeholder on its line. The text is
/// checked against the size limit as the block were written into it; a placeholder on a
/// line that a block stands on before it takes its start from the block, which is then
/// written into the text.
void ReplaceMadeFrom(TTextWithTable& text, const std::vector<std::string>& lines) {
    const std::string_view placeholder = kMadeFromPlaceholder;
    // The common case of a template without the placeholder: the text, its places and the block
    // stay as they are.
    if (FindPlaceholder(text.Text, placeholder, 0) == std::string::npos)
        return;
    for (std::size_t pos = 0;
         (pos = FindPlaceholder(text.Text, placeholder, pos)) != std::string::npos;
         pos += placeholder.size())
        if (text.BlockOnLineBefore(pos)) {
            // One call embeds the block at all places, and it moves the text behind them, so `pos`
            // is out of date and the loop must end. The replacement below searches again from the
            // start.
            text.Embed();
            break;
        }
    CheckMadeFromSize(text, placeholder, lines);
    const std::string& in = text.Text;
    std::string out;
    std::vector<std::size_t> places;
    std::size_t nextPlace = 0;
    // Carries over the places up to `pos`. It must be called right after the text up to `pos` is
    // copied, when the end of `out` corresponds to `pos`. For a place at 45, a placeholder at 50
    // and an `out` of 80 bytes, the new place is 45 + 80 - 50 = 75.
    const auto movePlacesBefore = [&](std::size_t pos) {
        for (; nextPlace < text.Places.size() && text.Places[nextPlace] <= pos; ++nextPlace)
            places.push_back(text.Places[nextPlace] + out.size() - pos);
    };
    std::size_t copied = 0;
    for (std::size_t pos = 0; (pos = FindPlaceholder(in, placeholder, pos)) != in.npos;) {
        const std::size_t lineStart =
            in.find_last_of('\n', pos) == in.npos ? 0 : in.find_last_of('\n', pos) + 1;
        // Read from the old text, which stays unchanged until the end. On the line " *
        // %MADE_FROM%" the lines "a" and "b" become " * a" and " * b", so a comment's margin goes
        // on. With no lines at all, the placeholder vanishes and its line start remains.
        const std::string_view prefix = std::string_view(in).substr(lineStart, pos - lineStart);
        out.append(in, copied, pos - copied);
        movePlacesBefore(pos);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                out.append("\r\n").append(prefix);
            out.append(lines[i]);
        }
        pos += placeholder.size();
        copied = pos;
    }
    // Must be read before the rest is appended. A place behind the last placeholder keeps its
    // distance from `copied`: with `copied` at 60, `tail` at 95 and a place at 70, the new place
    // is 105.
    const std::size_t tail = out.size();
    out.append(in, copied, std::string::npos);
    for (; nextPlace < text.Places.size(); ++nextPlace)
        places.push_back(text.Places[nextPlace] - copied + tail);
    // `in` refers to this string, so it must not be read after this line.
    text.Text = std::move(out);
    text.Places = std::move(places);
}

/// The replacements that the C header and the C source share, after the identifier.
void ReplaceCCommon(std::string& text, const TThermistorConfiguration& configuration,
                    const TTableData& table) {
    ReplacePlaceholder(text, "%IDENTIFIER_NAME%", configuration.Identifier);
    ReplacePlaceholder(text, "%PART_NUMBER%", configuration.PartNumber);
    ReplacePlaceholder(text, "%TABLE_SIZE%", CTableSize(table));
    // ElementTypeName raises for a type outside the six, so an unsupported type ends the expansion
    // here, before the table is asked for.
    ReplacePlaceholder(text, "%C_TYPE%", ElementTypeName(configuration.ElementType));
    ReplacePlaceholder(text, "%TEMP_MIN%", Temperature(configuration.TempratureMin));
    ReplacePlaceholder(text, "%TEMP_MAX%", Temperature(configuration.TempratureMax));
    ReplacePlaceholder(text, "%TEMP_STEP%", Temperature(configuration.TemperatureSteps));
    // Computed once, so that the switch, the minimum and the step in one output come from the same
    // result.
    const TCentiLookup centi = CentiLookupFor(configuration, table);
    ReplacePlaceholder(text, "%CENTI_LOOKUP%", CentiLookupSwitch(centi));
    ReplacePlaceholder(text, "%TEMP_MIN_CENTI%", CentiMinText(centi));
    ReplacePlaceholder(text, "%TEMP_STEP_CENTI%", CentiStepText(centi));
    ReplacePlaceholder(text, "%THERM_TYPE%", ThermistorTypeText(configuration.ThermistorType));
}

/// The replacements of both assembler outputs up to the directive.
void ReplaceAsmCommon(std::string& text, const TThermistorConfiguration& configuration,
                      const TTableData& table, std::string_view directive) {
    // `directive` differs between the two callers for LONG and DWORD: the source passes
    // AsmDataDirective's answer, the include AsmIncludeDirective's.
    ReplacePlaceholder(text, "%PART_NUMBER%", configuration.PartNumber);
    ReplacePlaceholder(text, "%IDENTIFIER_NAME%", configuration.Identifier);
    ReplacePlaceholder(text, "%TABLE_SIZE%", AsmTableSize(table.Count));
    ReplacePlaceholder(text, "%TEMP_MIN%", Temperature(configuration.TempratureMin));
    ReplacePlaceholder(text, "%TEMP_MAX%", Temperature(configuration.TempratureMax));
    ReplacePlaceholder(text, "%TEMP_STEP%", Temperature(configuration.TemperatureSteps));
    ReplacePlaceholder(text, "%THERM_TYPE%", ThermistorTypeText(configuration.ThermistorType));
    // "DB" gives DBCOND and "DW" gives DWCOND.
    ReplacePlaceholder(text, "%BYTE_LEN%", std::string(directive) + "COND");
    ReplacePlaceholder(text, "%ELEMENT_BYTES%",
                       std::to_string(ElementTypeBytes(configuration.ElementType)));
}

/// The name of `output`'s template without the extension: the shipped sets differ there.
std::string_view TemplateStem(TGeneratedOutput output) {
    return output == TGeneratedOutput::goCHeader || output == TGeneratedOutput::goCSource
               ? "ctemplate"
               : "asmtemplate";
}

std::string_view TemplateExtension(TGeneratedOutput output) {
    // Indexed by the enumerator's number, so the order here must follow that of TGeneratedOutput,
    // and a new output needs its entry.
    constexpr std::string_view extensions[] = {".h", ".c", ".asm", ".inc"};
    return extensions[static_cast<int>(output)];
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

/// A generated text, with or without its table block, given the line end `lineEnd`.
std::string WithLineEndOf(std::string text, TLineEnd lineEnd) {
    // This overload and the next let Generate finish both kinds of expansion with one call: the
    // include's plain string and the other outputs' text with a block beside it.
    return WithLineEnd(std::move(text), lineEnd);
}
TGeneratedText WithLineEndOf(const TGeneratedText& text, TLineEnd lineEnd) {
    return text.WithLineEnd(lineEnd);
}

/// Loads the output's template of the set from `folder`, reports its unknown placeholders,
/// expands it with `expand` and gives it its line end.
template <typename Expand>
auto Generate(TGeneratedOutput output, const std::string& folder, const TGenerationOptions& options,
              Expand expand) {
    // The unknown names are looked for in the template as loaded, before expansion, so a percent
    // sign in an inserted value is not reported. Without a warning callback the scan is skipped.
    // An unknown name does not stop the generation; it stays in the output as written.
    const std::string path = TemplatePath(folder, TemplateFileName(output, options.Templates));
    TTemplateText loaded = LoadTemplate(path);
    if (options.TemplateWarning)
        for (const TUnknownPlaceholder& unknown :
             UnknownPlaceholders(loaded.Text, output, options.Templates.Shape))
            options.TemplateWarning(
                msg::FormatUnknownPlaceholder(path, unknown.Line, unknown.Name));
    // The line end is applied last, because the expansion steps work on CR LF lines. The option
    // wins over the template's own line end.
    return WithLineEndOf(expand(std::move(loaded.Text)), options.LineEnds.value_or(loaded.LineEnd));
}

}  // namespace

void ReplacePlaceholder(std::string& text, std::string_view placeholder, std::string_view value) {
    // Normalizes after the insertion, since the value may bring lone CRs or LFs. A value without
    // breaks cannot disturb the lines, so the pass over the whole text is saved. It also runs only
    // if something was replaced.
    if (Substitute(text, placeholder, value, BytesPerValue(value)) && HasLineBreak(value))
        text = NormalizeLines(text);
}

// The parts go in a fixed order: stem, shape, dialect, extension. The uniform C header is
// "ctemplate.h"; an indexed table's GNU assembler source is "asmtemplate-indexed-gnu.asm". The
// dialect has no effect on the C names.
std::string TemplateFileName(TGeneratedOutput output, const TTemplateSet& set) {
    std::string name(TemplateStem(output));
    if (set.Shape != TTableShape::tsUniform)
        name.append("-").append(ShapeName(set.Shape));
    if (IsAssemblerOutput(output) && set.Asm == TAsmDialect::adGnu)
        name += "-gnu";
    name += TemplateExtension(output);
    return name;
}

std::vector<TGeneratedOutput> SelectedOutputs(const TTemplateSet& set) {
    using enum TGeneratedOutput;
    // Any selection other than osCOnly yields the four outputs.
    if (set.Outputs == TOutputSelection::osCOnly)
        return {goCHeader, goCSource};
    return {goCHeader, goCSource, goAsmSource, goAsmInclude};
}

std::string TemplatePath(const std::string& folder, std::string_view name) {
    // An empty folder gives the bare name, which is relative to the current directory. The test
    // also protects back(), which must not be called on an empty string.
    if (folder.empty())
        return std::string(name);
    const char last = folder.back();
    // Either kind of slash at the end is accepted as it stands: "templates" and "templates/" both
    // lead to "templates/ctemplate.h".
    return folder + (last == '/' || last == '\\' ? "" : "/") + std::string(name);
}

// Builds the paths with the same two functions as Generate, so the list names the files that a
// generation of these outputs opens.
std::vector<std::string> TemplatePaths(const std::string& folder, const TTemplateSet& set) {
    std::vector<std::string> paths;
    for (TGeneratedOutput output : SelectedOutputs(set))
        paths.push_back(TemplatePath(folder, TemplateFileName(output, set)));
    return paths;
}

TTemplateText LoadTemplate(const std::string& path) {
    std::string bytes;
    // A returned reason means the read failed; it becomes part of the message together with the
    // path.
    if (auto reason = TryReadFile(path, bytes, kMaxTemplateFileBytes))
        throw Error(msg::FormatCannotOpenFile(path, *reason));
    TTemplateText loaded;
    const std::size_t lineBreak = FindLineBreak(bytes, 0);
    // The first break decides for the whole file, even if later lines differ. A file without any
    // break counts as LF. This has to look at the raw bytes, because NormalizeLines below makes
    // all breaks alike.
    loaded.LineEnd =
        lineBreak < bytes.size() && bytes[lineBreak] == '\r' ? TLineEnd::leCrLf : TLineEnd::leLf;
    loaded.Text = NormalizeLines(bytes);
    return loaded;
}

// Expects CR LF lines, as NormalizeLines leaves them. For CR LF the text is returned as it is,
// without a check.
std::string WithLineEnd(std::string text, TLineEnd lineEnd) {
    if (lineEnd == TLineEnd::leCrLf)
        return text;
    // Every CR of a text of CR LF lines is followed by its LF: dropping them all leaves LF.
    std::erase(text, '\r');
    return text;
}

const std::vector<std::string_view>& PlaceholdersOf(TGeneratedOutput output, TTableShape shape) {
    // These lists serve the check for unknown names and do not drive the replacement. A
    // placeholder added to ReplaceCCommon or ReplaceAsmCommon must be added here too, or templates
    // using it are reported. One listed without a replacement would stay in the output without a
    // warning.
    if (shape != TTableShape::tsUniform)
        return ShapedPlaceholdersOf(output, shape);
    static const std::vector<std::string_view> cHeader = {
        kRunStampPlaceholder, "%IDENTIFIER_NAME%", "%PART_NUMBER%",     "%TABLE_SIZE%",
        "%C_TYPE%",           "%TEMP_MIN%",        "%TEMP_MAX%",        "%TEMP_STEP%",
        "%CENTI_LOOKUP%",     "%TEMP_MIN_CENTI%",  "%TEMP_STEP_CENTI%", "%THERM_TYPE%",
        "%TABLE_DATA%",       kMadeFromPlaceholder};
    // Copies cHeader, so it must be declared after it: function statics are initialized when
    // control first reaches them. The same holds for asmInclude and asmSource. Being static, the
    // lists outlive the call, and references to them stay valid.
    static const std::vector<std::string_view> cSource = [] {
        std::vector<std::string_view> names = cHeader;
        names.insert(names.begin() + 1, "%C_HEADER_FILE%");
        return names;
    }();
    static const std::vector<std::string_view> asmSource = {
        kRunStampPlaceholder, "%PART_NUMBER%",   "%IDENTIFIER_NAME%", "%TABLE_SIZE%",
        "%TEMP_MIN%",         "%TEMP_MAX%",      "%TEMP_STEP%",       "%THERM_TYPE%",
        "%BYTE_LEN%",         "%ELEMENT_BYTES%", "%TABLE_DATA%",      kMadeFromPlaceholder};
    static const std::vector<std::string_view> asmInclude = [] {
        std::vector<std::string_view> names = asmSource;
        // The include has no table block, so %TABLE_DATA% in its template is reported as unknown.
        std::erase(names, std::string_view("%TABLE_DATA%"));
        return names;
    }();
    switch (output) {
        case TGeneratedOutput::goCHeader:
            return cHeader;
        case TGeneratedOutput::goCSource:
            return cSource;
        case TGeneratedOutput::goAsmSource:
            return asmSource;
        case TGeneratedOutput::goAsmInclude:
            break;
    }
    return asmInclude;
}

std::vector<TUnknownPlaceholder> UnknownPlaceholders(std::string_view text, TGeneratedOutput output,
                                                     TTableShape shape) {
    const std::vector<std::string_view>& known = PlaceholdersOf(output, shape);
    std::vector<TUnknownPlaceholder> unknown;
    // Lines are counted by LF, which fits the CR LF text that LoadTemplate returns; a lone CR
    // would not count.
    int line = 1;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] == '\n') {
            ++line;
            continue;
        }
        if (text[pos] != '%')
            continue;
        std::size_t end = pos + 1;
        while (end < text.size() && IsNameCharacter(text[end])) ++end;
        // Passes over an empty name, a name that runs to the end of the text and one not closed by
        // a percent sign. The scan resumes right behind the opening sign, so in "%%FOO%" the
        // second sign still opens %FOO%, and "5% of" reports nothing.
        if (end == pos + 1 || end == text.size() || text[end] != '%')
            continue;
        const std::string_view name = text.substr(pos, end + 1 - pos);
        // Ignores case as the replacement does, so a name that would be replaced is not reported.
        const bool isKnown = std::any_of(known.begin(), known.end(), [name](std::string_view p) {
            return EqualsIgnoringCase(p, name);
        });
        // Repeated names are reported once per occurrence, each with its line.
        if (!isKnown)
            unknown.push_back({line, std::string(name)});
        // In "%FOO%BAR%" this reports %FOO% alone if it is unknown; BAR does not count as a name.
        pos = end;  // the closing "%" opens no name
    }
    return unknown;
}

namespace {

bool IsShaped(const TGenerationOptions& options) {
    return options.Templates.Shape != TTableShape::tsUniform;
}

/// The expansion of a breakpoint or an indexed template: the table comes from
/// options.Shaped, the sweep's range from the configuration. `headerFile` is the C source's
/// %C_HEADER_FILE%.
std::string ExpandShaped(std::string text, TGeneratedOutput output,
                         const TThermistorConfiguration& configuration, std::string_view runStamp,
                         const TGenerationOptions& options, std::string_view headerFile = {}) {
    const TShapedTable& table = CheckedShapedTable(options, configuration.ElementType);
    ReplacePlaceholder(text, kRunStampPlaceholder, runStamp);
    if (output == TGeneratedOutput::goCSource)
        ReplacePlaceholder(text, "%C_HEADER_FILE%", headerFile);
    ReplaceShapedPlaceholders(text, output, configuration, table, options.Templates.Asm);
    // The text has no separate block here, so it is wrapped with no places and a null block.
    // ReplaceMadeFrom can then be used unchanged: it finds nothing to embed or move.
    TTextWithTable expanded{std::move(text), {}, nullptr};
    ReplaceMadeFrom(expanded, options.MadeFrom);
    return std::move(expanded.Text);
}

std::string HeaderFileOf(std::string_view baseFileName) {
    return FileNameOf(GeneratedFileName(baseFileName, ".h"));
}

}  // namespace

// `tableTexts` must be made from the same table and element type as the other arguments. Passing
// one object to several outputs lets them share its reduced codes and blocks.
TGeneratedText ExpandCHeader(std::string text, const TThermistorConfiguration& configuration,
                             const TTableData& table, TTableTexts& tableTexts,
                             std::string_view runStamp, const TGenerationOptions& options) {
    if (IsShaped(options))
        return TGeneratedText(ExpandShaped(std::move(text), TGeneratedOutput::goCHeader,
                                           configuration, runStamp, options));
    ReplacePlaceholder(text, kRunStampPlaceholder, runStamp);
    ReplaceCCommon(text, configuration, table);
    // The order is fixed from here on. ReplacePlaceholder works on a plain string and knows
    // nothing of the places, so it must be done before the block is split off. ReplaceMadeFrom
    // comes after, as it does move the places.
    TTextWithTable expanded = WithCTable(std::move(text), tableTexts);
    ReplaceMadeFrom(expanded, options.MadeFrom);
    return expanded.Take();
}

TGeneratedText ExpandCSource(std::string text, const TThermistorConfiguration& configuration,
                             const TTableData& table, std::string_view baseFileName,
                             TTableTexts& tableTexts, std::string_view runStamp,
                             const TGenerationOptions& options) {
    // The string made by HeaderFileOf is temporary and is passed on as a view. It lives until the
    // end of this return statement, which is long enough for ExpandShaped.
    if (IsShaped(options))
        return TGeneratedText(ExpandShaped(std::move(text), TGeneratedOutput::goCSource,
                                           configuration, runStamp, options,
                                           HeaderFileOf(baseFileName)));
    ReplacePlaceholder(text, kRunStampPlaceholder, runStamp);
    ReplacePlaceholder(text, "%C_HEADER_FILE%", HeaderFileOf(baseFileName));
    ReplaceCCommon(text, configuration, table);
    TTextWithTable expanded = WithCTable(std::move(text), tableTexts);
    ReplaceMadeFrom(expanded, options.MadeFrom);
    return expanded.Take();
}

TGeneratedText ExpandAsmSource(std::string text, const TThermistorConfiguration& configuration,
                               const TTableData& table, TTableTexts& tableTexts,
                               std::string_view runStamp, const TGenerationOptions& options) {
    if (IsShaped(options))
        return TGeneratedText(ExpandShaped(std::move(text), TGeneratedOutput::goAsmSource,
                                           configuration, runStamp, options));
    ReplacePlaceholder(text, kRunStampPlaceholder, runStamp);
    ReplaceAsmCommon(text, configuration, table, AsmDataDirective(configuration.ElementType));
    // The dialect selects the form of the block only. The directive above does not depend on it.
    TTextWithTable expanded = WithAsmTable(std::move(text), tableTexts, options.Templates.Asm);
    ReplaceMadeFrom(expanded, options.MadeFrom);
    return expanded.Take();
}

std::string ExpandAsmInclude(std::string text, const TThermistorConfiguration& configuration,
                             const TTableData& table, std::string_view runStamp,
                             const TGenerationOptions& options) {
    if (IsShaped(options))
        return ExpandShaped(std::move(text), TGeneratedOutput::goAsmInclude, configuration,
                            runStamp, options);
    ReplacePlaceholder(text, kRunStampPlaceholder, runStamp);
    ReplaceAsmCommon(text, configuration, table, AsmIncludeDirective(configuration.ElementType));
    // There is no table to split off, so a %TABLE_DATA% in this template is left as written, and
    // the result can be a plain string.
    TTextWithTable expanded{std::move(text), {}, nullptr};
    ReplaceMadeFrom(expanded, options.MadeFrom);
    return std::move(expanded.Text);
}

std::string ExpandCHeader(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view runStamp,
                          const TGenerationOptions& options) {
    // Used for this one output and then dropped, so expanding several outputs this way reduces the
    // codes again for each. The constructor only stores its arguments; for a shaped table no codes
    // are made at all.
    TTableTexts tableTexts(table, configuration.ElementType);
    return ExpandCHeader(std::move(text), configuration, table, tableTexts, runStamp, options)
        .Bytes();
}

std::string ExpandCSource(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view baseFileName,
                          std::string_view runStamp, const TGenerationOptions& options) {
    TTableTexts tableTexts(table, configuration.ElementType);
    return ExpandCSource(std::move(text), configuration, table, baseFileName, tableTexts, runStamp,
                         options)
        .Bytes();
}

std::string ExpandAsmSource(std::string text, const TThermistorConfiguration& configuration,
                            const TTableData& table, std::string_view runStamp,
                            const TGenerationOptions& options) {
    TTableTexts tableTexts(table, configuration.ElementType);
    return ExpandAsmSource(std::move(text), configuration, table, tableTexts, runStamp, options)
        .Bytes();
}

TGeneratedText GenerateCHeader(const std::string& templateFolder,
                               const TThermistorConfiguration& configuration,
                               const TTableData& table, TTableTexts& tableTexts,
                               std::string_view runStamp, const TGenerationOptions& options) {
    // The lambda holds references to the arguments, which is sound because Generate runs it before
    // it returns and does not keep it.
    return Generate(TGeneratedOutput::goCHeader, templateFolder, options, [&](std::string text) {
        return ExpandCHeader(std::move(text), configuration, table, tableTexts, runStamp, options);
    });
}

TGeneratedText GenerateCSource(const std::string& templateFolder,
                               const TThermistorConfiguration& configuration,
                               const TTableData& table, std::string_view baseFileName,
                               TTableTexts& tableTexts, std::string_view runStamp,
                               const TGenerationOptions& options) {
    // baseFileName serves the name of the included header; the template's path does not depend on
    // it.
    return Generate(TGeneratedOutput::goCSource, templateFolder, options, [&](std::string text) {
        return ExpandCSource(std::move(text), configuration, table, baseFileName, tableTexts,
                             runStamp, options);
    });
}

TGeneratedText GenerateAsmSource(const std::string& templateFolder,
                                 const TThermistorConfiguration& configuration,
                                 const TTableData& table, TTableTexts& tableTexts,
                                 std::string_view runStamp, const TGenerationOptions& options) {
    return Generate(TGeneratedOutput::goAsmSource, templateFolder, options, [&](std::string text) {
        return ExpandAsmSource(std::move(text), configuration, table, tableTexts, runStamp,
                               options);
    });
}

std::string GenerateCHeader(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view runStamp, const TGenerationOptions& options) {
    // Makes its own table texts and joins text and block into one string at the end. A caller that
    // generates several outputs saves work with the overload that takes a TTableTexts.
    TTableTexts tableTexts(table, configuration.ElementType);
    return GenerateCHeader(templateFolder, configuration, table, tableTexts, runStamp, options)
        .Bytes();
}

std::string GenerateCSource(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view baseFileName, std::string_view runStamp,
                            const TGenerationOptions& options) {
    TTableTexts tableTexts(table, configuration.ElementType);
    return GenerateCSource(templateFolder, configuration, table, baseFileName, tableTexts, runStamp,
                           options)
        .Bytes();
}

std::string GenerateAsmSource(const std::string& templateFolder,
                              const TThermistorConfiguration& configuration,
                              const TTableData& table, std::string_view runStamp,
                              const TGenerationOptions& options) {
    TTableTexts tableTexts(table, configuration.ElementType);
    return GenerateAsmSource(templateFolder, configuration, table, tableTexts, runStamp, options)
        .Bytes();
}

std::string GenerateAsmInclude(const std::string& templateFolder,
                               const TThermistorConfiguration& configuration,
                               const TTableData& table, std::string_view runStamp,
                               const TGenerationOptions& options) {
    // Needs no TTableTexts, since the include shows no table. The codes are therefore not reduced
    // here, and a code that would raise in the assembler source does not raise in the include of a
    // uniform table.
    return Generate(TGeneratedOutput::goAsmInclude, templateFolder, options, [&](std::string text) {
        return ExpandAsmInclude(std::move(text), configuration, table, runStamp, options);
    });
}

}  // namespace quenlox
