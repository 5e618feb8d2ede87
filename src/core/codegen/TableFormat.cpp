#include "codegen/TableFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "codegen/TableShape.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr int kValueWidth = 6;
constexpr std::size_t kMaxValueWidth = 11;  // "-2147483648"
constexpr int kCValuesPerLine = 8;
constexpr std::size_t kAsmValuesPerLine = 8;
constexpr std::size_t kAsmWordPairsPerLine = 5;
constexpr std::string_view kCLineStart = "    ";
constexpr std::string_view kGnuLineStart = "        ";
constexpr std::string_view kLineFeed = "\n";
constexpr std::string_view kCrLf = "\r\n";

bool IsWordPairType(TCType type) {
    return type == TCType::ctLong || type == TCType::ctDword;
}

/// RoundToInt64 of a code held as a double. Below 2^51 the sum with 1.5 * 2^52 has a unit
/// last place, so the hardware's rounding of the sum (to nearest, ties to even) is the
/// rounding to an integer, without the extended-precision path.
std::int64_t RoundCode(double value) {
    constexpr double kExactBelow = 0x1p51;
    constexpr double kShift = 0x1.8p52;
    if (std::fabs(value) < kExactBelow)
        return static_cast<std::int64_t>((value + kShift) - kShift);
    return RoundToInt64(value);
}

std::int32_t Reduce(TCType type, std::int64_t rounded) {
    switch (type) {
        case TCType::ctChar:
            return static_cast<std::int8_t>(rounded);
        case TCType::ctByte:
            return static_cast<std::uint8_t>(rounded);
        case TCType::ctInt:
            return static_cast<std::int16_t>(rounded);
        case TCType::ctWord:
            return static_cast<std::uint16_t>(rounded);
        case TCType::ctLong:
        case TCType::ctDword:
            return static_cast<std::int32_t>(rounded);
    }
    throw Error(std::string(msg::kUnknownError));
}

char* Put(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// "%6d" of `value` written at `p`; returns the end of what was written.
inline char* PutPadded(char* p, std::int32_t value) {
    if (value <= -100000 || value >= 1000000) [[unlikely]]
        return std::to_chars(p, p + kMaxValueWidth, value).ptr;  // seven or more
    std::memcpy(p, "      ", kValueWidth);
    char* q = p + kValueWidth;
    auto magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
    while (magnitude >= 100) {
        q -= 2;
        std::memcpy(q, kDigitPairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        q -= 2;
        std::memcpy(q, kDigitPairs + 2 * magnitude, 2);
    } else {
        *--q = static_cast<char>('0' + magnitude);
    }
    if (value < 0)
        *--q = '-';
    return p + kValueWidth;
}

/// The high and the low 16-bit word of the code's low 32 bits, each as "%6d".
char* PutWords(char* p, std::int32_t code) {
    const auto low32 = static_cast<std::uint32_t>(code);
    p = PutPadded(p, static_cast<std::int32_t>(low32 >> 16));
    p = Put(p, ", ");
    return PutPadded(p, static_cast<std::int32_t>(low32 & 0xFFFFu));
}

/// A long text written line by line through a small buffer into a string reserved for
/// it, so that the string's memory is written once. A line must fit in kLineRoom.
class TStagedText {
  public:
    explicit TStagedText(std::size_t bound) { FText.reserve(bound); }
    TStagedText(const TStagedText&) = delete;
    TStagedText& operator=(const TStagedText&) = delete;

    /// Where the next line goes.
    char* Cursor() const { return FCursor; }
    /// What was written up to `end` is kept; the buffer is emptied into the text when full.
    void Advance(char* end) {
        FCursor = end;
        if (FCursor - FStage >= kFlushAt)
            Flush();
    }
    std::string Take() {
        Flush();
        return std::move(FText);
    }

    static constexpr std::ptrdiff_t kLineRoom = 512;

  private:
    void Flush() {
        FText.append(FStage, FCursor);
        FCursor = FStage;
    }

    static constexpr std::ptrdiff_t kFlushAt = 8192;
    char FStage[kFlushAt + kLineRoom];
    char* FCursor = FStage;
    std::string FText;
};

std::string WriteCBlock(const std::vector<std::int32_t>& codes, std::string_view lineEnd) {
    const std::size_t n = codes.size();
    if (n == 0)
        return {};
    const std::size_t lines = (n + kCValuesPerLine - 1) / kCValuesPerLine;
    TStagedText text(n * (kMaxValueWidth + 1) + lines * (kCLineStart.size() + lineEnd.size()));
    char* p = text.Cursor();
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kCValuesPerLine == 0)
            p = Put(p, kCLineStart);
        p = PutPadded(p, codes[i]);
        if (i == n - 1)
            break;
        *p++ = ',';
        if (i % kCValuesPerLine == kCValuesPerLine - 1) {
            text.Advance(Put(p, lineEnd));
            p = text.Cursor();
        }
    }
    text.Advance(Put(p, lineEnd));
    return text.Take();
}

/// How an assembler dialect lays out its data lines.
struct TAsmLayout {
    std::string LineStart;   ///< before the first value of a line
    std::string_view Space;  ///< before every value
    std::size_t PerLine;
    bool Words;  ///< a 32-bit code as its two 16-bit words
};

TAsmLayout AsmLayout(TCType type, TAsmDialect dialect) {
    if (dialect == TAsmDialect::adGnu)
        return {std::string(kGnuLineStart) + std::string(GnuAsmDataDirective(type)) + " ", "",
                kAsmValuesPerLine, false};
    const bool words = IsWordPairType(type);
    return {"  " + std::string(AsmDataDirective(type)) + "  ", "  ",
            words ? kAsmWordPairsPerLine : kAsmValuesPerLine, words};
}

/// The assembler data block: lines of `PerLine` values joined by ",", separated by
/// `lineEnd`, none after the last.
std::string WriteAsmBlock(const std::vector<std::int32_t>& codes, const TAsmLayout& layout,
                          std::string_view lineEnd) {
    const std::size_t n = codes.size();
    if (n == 0)
        return {};
    const std::size_t perLine = layout.PerLine;
    const std::size_t lines = (n + perLine - 1) / perLine;
    const std::size_t valueBound =
        layout.Space.size() + (layout.Words ? 2 * kValueWidth + 2 : kMaxValueWidth) + 1;
    TStagedText text(n * valueBound + lines * (layout.LineStart.size() + lineEnd.size()));
    char* p = text.Cursor();
    for (std::size_t i = 0; i < n; ++i) {
        if (i % perLine == 0)
            p = Put(p, layout.LineStart);
        p = Put(p, layout.Space);
        p = layout.Words ? PutWords(p, codes[i]) : PutPadded(p, codes[i]);
        if (i == n - 1)
            break;
        if (i % perLine == perLine - 1) {
            text.Advance(Put(p, lineEnd));
            p = text.Cursor();
        } else {
            *p++ = ',';
        }
    }
    text.Advance(p);
    return text.Take();
}

std::vector<std::int32_t> ReducedCodes(const TTableData& table, TCType type) {
    std::vector<std::int32_t> codes(static_cast<std::size_t>(std::max(table.Count, 0)));
    const std::span<const double> values = table.CountedValues();
    for (std::size_t i = 0; i < values.size(); ++i) codes[i] = Reduce(type, RoundCode(values[i]));
    // Rows beyond the column raise as GetValue does.
    for (std::size_t i = values.size(); i < codes.size(); ++i)
        codes[i] = Reduce(type, RoundCode(table.GetValue(static_cast<int>(i))));
    return codes;
}

}  // namespace

std::int64_t ReducedTableValue(TCType type, long double value) {
    return Reduce(type, RoundToInt64(value));
}

std::int64_t ReducedTableCode(TCType type, double value) {
    return Reduce(type, RoundCode(value));
}

void AppendTableCode(std::string& out, TCType type, double value) {
    char buffer[kMaxValueWidth];
    out.append(buffer, PutPadded(buffer, Reduce(type, RoundCode(value))));
}

void AppendTableValue(std::string& out, TCType type, long double value) {
    char buffer[kMaxValueWidth];
    out.append(buffer, PutPadded(buffer, Reduce(type, RoundToInt64(value))));
}

std::string FormatTableValue(TCType type, long double value) {
    std::string out;
    AppendTableValue(out, type, value);
    return out;
}

std::string FormatTableValueWords(long double value) {
    char buffer[2 * kValueWidth + 2];
    const auto code = static_cast<std::int32_t>(static_cast<std::uint32_t>(RoundToInt64(value)));
    return std::string(buffer, PutWords(buffer, code));
}

std::string_view AsmDataDirective(TCType type) {
    switch (type) {
        case TCType::ctChar:
        case TCType::ctByte:
            return "DB";
        case TCType::ctInt:
        case TCType::ctWord:
        case TCType::ctLong:
        case TCType::ctDword:
            return "DW";
    }
    return "";
}

std::string_view GnuAsmDataDirective(TCType type) {
    if (AsmDataDirective(type).empty())
        return "";
    switch (ElementTypeBytes(type)) {
        case 1:
            return ".byte";
        case 2:
            return ".2byte";
        default:
            return ".4byte";
    }
}

std::string BuildCTableText(const TTableData& table, TCType type) {
    return WriteCBlock(ReducedCodes(table, type), kLineFeed);
}

std::string BuildAsmTableText(const TTableData& table, TCType type) {
    return WriteAsmBlock(ReducedCodes(table, type), AsmLayout(type, TAsmDialect::adIntel),
                         kLineFeed);
}

std::string BuildGnuAsmTableText(const TTableData& table, TCType type) {
    return WriteAsmBlock(ReducedCodes(table, type), AsmLayout(type, TAsmDialect::adGnu), kLineFeed);
}

const std::vector<std::int32_t>& TTableTexts::Codes() {
    if (!FCodes)
        FCodes = ReducedCodes(*FTable, FType);
    return *FCodes;
}

const std::string& TTableTexts::CBlock() {
    if (!FCBlock)
        FCBlock = WriteCBlock(Codes(), kCrLf);
    return *FCBlock;
}

const std::string& TTableTexts::AsmBlock(TAsmDialect dialect) {
    std::optional<std::string>& block = dialect == TAsmDialect::adGnu ? FGnuAsmBlock : FAsmBlock;
    if (!block)
        block = WriteAsmBlock(Codes(), AsmLayout(FType, dialect), kCrLf);
    return *block;
}

}  // namespace quenlox
