/*
 * Rounds table values to integers, wraps them to the element type and lays them out as C or
 * assembler data. The codes are held as 32-bit integers, whatever the type, and written line by
 * line through a staging buffer to a sink. The size functions work out a block's length without
 * writing it, so any change to a writer's layout has to be made in its size function too.
 * TTableTexts reduces a table once and lets its C and assembler blocks share that one vector of
 * codes, each block being built when first asked for.
 */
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

// Wide enough for every 8-bit and 16-bit code: -32768 takes exactly six characters. Only 32-bit
// codes can be longer.
constexpr int kValueWidth = 6;
constexpr std::size_t kMaxValueWidth = 11;  // "-2147483648"
constexpr int kCValuesPerLine = 8;
constexpr std::size_t kAsmValuesPerLine = 8;
// Five codes of two words each make ten words on a line.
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
    // NaN fails this comparison as well, so it goes to RoundToInt64 with the large values.
    constexpr double kExactBelow = 0x1p51;
    constexpr double kShift = 0x1.8p52;
    // The sum must really be rounded before the subtraction; if the compiler were allowed to
    // reorder the arithmetic, the shift would cancel and the fraction would merely be cut off. 2.5
    // gives 2 and 3.5 gives 4.
    if (std::fabs(value) < kExactBelow)
        return static_cast<std::int64_t>((value + kShift) - kShift);
    return RoundToInt64(value);
}

// Keeps the low bits of the type and so wraps instead of clamping: 300 as ctByte is 44 and 200 as
// ctChar is -56. A ctDword code above 2147483647 comes back negative, 4000000000 as -294967296,
// because codes are held in an int32_t.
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

/// Reduce of each rounded value, the element type fixed for the loop.
template <typename Reduced>
void ReduceAll(std::span<const double> values, std::span<std::int32_t> codes) {
    // The caller must supply at least as many codes as values; the loop does not compare the
    // lengths.
    for (std::size_t i = 0; i < values.size(); ++i)
        codes[i] = static_cast<Reduced>(RoundCode(values[i]));
}

// Writes no terminator and checks no room; the result is where the next text goes.
char* Put(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// The two digits of v start at 2 * v, so 42 is at offset 84. This gives PutPadded two digits for
// each division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// "%6d" of `value` written at `p`; returns the end of what was written.
inline char* PutPadded(char* p, std::int32_t value) {
    // Six characters hold -99999 to 999999. Longer values are written unpadded, which also keeps
    // the lowest int32_t, whose negation would overflow, away from the code below.
    if (value <= -100000 || value >= 1000000) [[unlikely]]
        return std::to_chars(p, p + kMaxValueWidth, value).ptr;  // seven or more
    std::memcpy(p, "      ", kValueWidth);
    char* q = p + kValueWidth;
    auto magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
    // Fills the field from the right. For -1234 this puts down 34 and leaves 12, the next step
    // puts down 12, and the sign goes before it, leaving one blank in front.
    while (magnitude >= 100) {
        q -= 2;
        std::memcpy(q, kDigitPairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    // A single leading digit is written alone to avoid a leading zero; this branch also writes the
    // 0 of a zero value.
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
    // Unsigned, so that the shift brings in zeros and both words lie in 0..65535, which makes the
    // result 14 characters for every code. 70000 is 1 * 65536 + 4464 and gives the words 1 and
    // 4464; -1 gives 65535 twice.
    const auto low32 = static_cast<std::uint32_t>(code);
    p = PutPadded(p, static_cast<std::int32_t>(low32 >> 16));
    p = Put(p, ", ");
    return PutPadded(p, static_cast<std::int32_t>(low32 & 0xFFFFu));
}

/// A long text written line by line through a buffer that is handed to a sink in pieces
/// of about kFlushAt bytes. A line must fit in kLineRoom.
class TStagedText {
  public:
    // Only a reference to the sink is kept, so the sink must outlive this object.
    explicit TStagedText(const TTextSink& sink) : FSink(sink) {}
    // FCursor points into the object's own buffer; a copy would go on writing into the original's.
    TStagedText(const TStagedText&) = delete;
    TStagedText& operator=(const TStagedText&) = delete;

    /// Where the next line goes.
    char* Cursor() const { return FCursor; }
    /// What was written up to `end` is kept; the buffer is handed on when full.
    void Advance(char* end) {
        // After this call less than kFlushAt is in use, so a whole line fits again. A flush moves
        // the cursor back to the start, so callers must fetch Cursor() anew.
        FCursor = end;
        if (FCursor - FStage >= kFlushAt)
            Flush();
    }
    // No destructor does this: a writer must call it at the end or lose its last piece. The sink
    // is never handed an empty piece.
    void Flush() {
        if (FCursor != FStage)
            FSink(std::string_view(FStage, static_cast<std::size_t>(FCursor - FStage)));
        FCursor = FStage;
    }

    // The longest C line is far below this: 4 blanks, eight values of 11 characters, eight commas
    // and a two-byte line end make 102.
    static constexpr std::ptrdiff_t kLineRoom = 512;

  private:
    static constexpr std::ptrdiff_t kFlushAt = 64 * 1024;
    const TTextSink& FSink;
    char FStage[kFlushAt + kLineRoom];
    char* FCursor = FStage;
};

void WriteCBlock(const std::vector<std::int32_t>& codes, std::string_view lineEnd,
                 const TTextSink& sink) {
    const std::size_t n = codes.size();
    if (n == 0)
        return;
    TStagedText text(sink);
    char* p = text.Cursor();
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kCValuesPerLine == 0)
            p = Put(p, kCLineStart);
        p = PutPadded(p, codes[i]);
        // Leaving here keeps a comma from following the last value, and keeps a full last line
        // from getting its line end twice.
        if (i == n - 1)
            break;
        *p++ = ',';
        if (i % kCValuesPerLine == kCValuesPerLine - 1) {
            text.Advance(Put(p, lineEnd));
            p = text.Cursor();
        }
    }
    // Unlike an assembler block, a C block ends its last line too.
    text.Advance(Put(p, lineEnd));
    text.Flush();
}

/// How an assembler dialect lays out its data lines.
struct TAsmLayout {
    std::string LineStart;   ///< before the first value of a line
    std::string_view Space;  ///< before every value
    std::size_t PerLine;
    bool Words;  ///< a 32-bit code as its two 16-bit words
};

TAsmLayout AsmLayout(TCType type, TAsmDialect dialect) {
    // The GNU directives include a 4-byte one, so a 32-bit code stays whole.
    if (dialect == TAsmDialect::adGnu)
        return {std::string(kGnuLineStart) + std::string(GnuAsmDataDirective(type)) + " ", "",
                kAsmValuesPerLine, false};
    // The Intel layout writes 32-bit types with DW, a 16-bit directive, hence the split into
    // words.
    const bool words = IsWordPairType(type);
    return {"  " + std::string(AsmDataDirective(type)) + "  ", "  ",
            words ? kAsmWordPairsPerLine : kAsmValuesPerLine, words};
}

/// The assembler data block: lines of `PerLine` values joined by ",", separated by
/// `lineEnd`, none after the last.
void WriteAsmBlock(const std::vector<std::int32_t>& codes, const TAsmLayout& layout,
                   std::string_view lineEnd, const TTextSink& sink) {
    const std::size_t n = codes.size();
    if (n == 0)
        return;
    const std::size_t perLine = layout.PerLine;
    TStagedText text(sink);
    char* p = text.Cursor();
    for (std::size_t i = 0; i < n; ++i) {
        if (i % perLine == 0)
            p = Put(p, layout.LineStart);
        p = Put(p, layout.Space);
        p = layout.Words ? PutWords(p, codes[i]) : PutPadded(p, codes[i]);
        if (i == n - 1)
            break;
        // A full line gets no comma, since the next one starts with a directive of its own.
        if (i % perLine == perLine - 1) {
            text.Advance(Put(p, lineEnd));
            p = text.Cursor();
        } else {
            *p++ = ',';
        }
    }
    text.Advance(p);
    text.Flush();
}

/// The width PutPadded gives a code: 6, or every digit and the sign of a longer one.
std::size_t PaddedWidth(std::int32_t value) {
    // The limits must stay those of PutPadded, or the computed sizes no longer match the text.
    if (value > -100000 && value < 1000000) [[likely]]
        return kValueWidth;
    char buffer[kMaxValueWidth];
    return static_cast<std::size_t>(std::to_chars(buffer, buffer + kMaxValueWidth, value).ptr -
                                    buffer);
}

/// The bytes WriteCBlock writes.
std::size_t CBlockSize(const std::vector<std::int32_t>& codes, std::size_t lineEnd) {
    const std::size_t n = codes.size();
    if (n == 0)
        return 0;
    // Rounded up: nine codes make two lines. At six characters each and a one-byte line end, that
    // is 2 * (4 + 1) + 54 + 8 commas = 72 bytes.
    const std::size_t lines = (n + kCValuesPerLine - 1) / kCValuesPerLine;
    std::size_t values = 0;
    for (const std::int32_t code : codes) values += PaddedWidth(code);
    return lines * (kCLineStart.size() + lineEnd) + values + (n - 1);
}

/// The bytes WriteAsmBlock writes.
std::size_t AsmBlockSize(const std::vector<std::int32_t>& codes, const TAsmLayout& layout,
                         std::size_t lineEnd) {
    const std::size_t n = codes.size();
    if (n == 0)
        return 0;
    const std::size_t lines = (n + layout.PerLine - 1) / layout.PerLine;
    std::size_t values = 0;
    // Two padded words and the ", " between them, 14 characters whatever the code.
    if (layout.Words)
        values = n * (2 * kValueWidth + 2);
    else
        for (const std::int32_t code : codes) values += PaddedWidth(code);
    // Each line has one comma fewer than values, hence n - lines, and the last has no line end.
    // Six ctLong codes in Intel layout take 2 * 6 + 6 * 2 + 84 + 4 + 1 = 113 bytes.
    return lines * layout.LineStart.size() + n * layout.Space.size() + values + (n - lines) +
           (lines - 1) * lineEnd;
}

std::string_view LineEndText(TLineEnd lineEnd) {
    return lineEnd == TLineEnd::leCrLf ? kCrLf : kLineFeed;
}

// tfC would come out as Intel here, so callers deal with C blocks before asking for a dialect.
TAsmDialect DialectOf(TTableBlock::TForm form) {
    return form == TTableBlock::TForm::tfGnuAsm ? TAsmDialect::adGnu : TAsmDialect::adIntel;
}

/// The whole text a writer gives, in a string of its size.
template <typename Writer>
std::string Written(std::size_t size, Writer write) {
    std::string text;
    text.reserve(size);
    write([&text](std::string_view piece) { text += piece; });
    return text;
}

std::vector<std::int32_t> ReducedCodes(const TTableData& table, TCType type) {
    // A negative count is taken as an empty table.
    std::vector<std::int32_t> codes(static_cast<std::size_t>(std::max(table.Count, 0)));
    const std::span<const double> values = table.CountedValues();
    // The fast path for the values held in the column. There must be no more of them than Count,
    // or first() would reach past the codes.
    ReduceTableCodes(type, values, std::span(codes).first(values.size()));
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

// Choosing the type once, outside the loop, spares a switch for each value. The results are those
// of ReducedTableCode.
void ReduceTableCodes(TCType type, std::span<const double> values, std::span<std::int32_t> codes) {
    switch (type) {
        case TCType::ctChar:
            return ReduceAll<std::int8_t>(values, codes);
        case TCType::ctByte:
            return ReduceAll<std::uint8_t>(values, codes);
        case TCType::ctInt:
            return ReduceAll<std::int16_t>(values, codes);
        case TCType::ctWord:
            return ReduceAll<std::uint16_t>(values, codes);
        case TCType::ctLong:
        case TCType::ctDword:
            return ReduceAll<std::int32_t>(values, codes);
    }
    // Reached only by a type outside the enumeration: Reduce raises at the first value, and no
    // values means no error.
    for (std::size_t i = 0; i < values.size(); ++i) codes[i] = Reduce(type, RoundCode(values[i]));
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
    // Keeps the low 32 bits of the rounded value, whatever the element type of the table.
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
    // Tested first, so that a type without a directive gives an empty text instead of falling into
    // the four-byte default below.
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
    const std::vector<std::int32_t> codes = ReducedCodes(table, type);
    return Written(CBlockSize(codes, kLineFeed.size()),
                   [&](const TTextSink& sink) { WriteCBlock(codes, kLineFeed, sink); });
}

std::string BuildAsmTableText(const TTableData& table, TCType type) {
    const std::vector<std::int32_t> codes = ReducedCodes(table, type);
    const TAsmLayout layout = AsmLayout(type, TAsmDialect::adIntel);
    return Written(AsmBlockSize(codes, layout, kLineFeed.size()),
                   [&](const TTextSink& sink) { WriteAsmBlock(codes, layout, kLineFeed, sink); });
}

std::string BuildGnuAsmTableText(const TTableData& table, TCType type) {
    const std::vector<std::int32_t> codes = ReducedCodes(table, type);
    const TAsmLayout layout = AsmLayout(type, TAsmDialect::adGnu);
    return Written(AsmBlockSize(codes, layout, kLineFeed.size()),
                   [&](const TTextSink& sink) { WriteAsmBlock(codes, layout, kLineFeed, sink); });
}

TTableBlock::TTableBlock(std::shared_ptr<const std::vector<std::int32_t>> codes, TCType type,
                         TForm form, TLineEnd lineEnd)
    : FCodes(std::move(codes)), FType(type), FForm(form), FLineEnd(lineEnd) {
    const std::size_t lineEndSize = LineEndText(lineEnd).size();
    // Reads FCodes because the parameter has been moved from. The pointer must not be null. Only
    // the size is worked out here; no text is made yet.
    FSize = form == TForm::tfC
                ? CBlockSize(*FCodes, lineEndSize)
                : AsmBlockSize(*FCodes, AsmLayout(type, DialectOf(form)), lineEndSize);
}

// Lays the text out afresh on each call and keeps nothing, so a large block can be written without
// being held in memory as one string.
void TTableBlock::Write(const TTextSink& sink) const {
    if (FForm == TForm::tfC)
        WriteCBlock(*FCodes, LineEndText(FLineEnd), sink);
    else
        WriteAsmBlock(*FCodes, AsmLayout(FType, DialectOf(FForm)), LineEndText(FLineEnd), sink);
}

// Makes the text at the first call and keeps it; the reference is good for as long as the block
// lives.
const std::string& TTableBlock::Bytes() const {
    if (!FBytes)
        FBytes = Written(FSize, [this](const TTextSink& sink) { Write(sink); });
    return *FBytes;
}

// The new block shares the codes but works out its own size, as the length of the line ends counts
// in it.
std::shared_ptr<const TTableBlock> TTableBlock::WithLineEnd(TLineEnd lineEnd) const {
    return std::make_shared<const TTableBlock>(FCodes, FType, FForm, lineEnd);
}

bool TTableBlock::operator==(const TTableBlock& other) const {
    // A C block is its codes' text whatever the type; an assembler block names its
    // directive and may split 32-bit codes in words.
    bool sameForm = FForm == other.FForm && FLineEnd == other.FLineEnd;
    if (sameForm && FForm != TForm::tfC) {
        // Compares what the types lead to, not the types: ctInt and ctWord both give DW in Intel
        // layout, so equal codes make equal blocks, while ctChar gives DB and differs.
        const TAsmLayout mine = AsmLayout(FType, DialectOf(FForm));
        const TAsmLayout theirs = AsmLayout(other.FType, DialectOf(other.FForm));
        sameForm = mine.LineStart == theirs.LineStart && mine.Words == theirs.Words;
    }
    // The cheap tests come first: different sizes settle it, and blocks sharing one vector need no
    // comparison of codes.
    return sameForm && FSize == other.FSize && (FCodes == other.FCodes || *FCodes == *other.FCodes);
}

// The table is read at the first call only, so it must still exist then; later changes to it are
// not seen.
const std::vector<std::int32_t>& TTableTexts::Codes() {
    if (!FCodes)
        FCodes = std::make_shared<const std::vector<std::int32_t>>(ReducedCodes(*FTable, FType));
    return *FCodes;
}

const std::shared_ptr<const TTableBlock>& TTableTexts::CTableBlock() {
    if (!FCBlock) {
        // Called for its effect: it fills FCodes, which the block then shares.
        Codes();
        FCBlock = std::make_shared<const TTableBlock>(FCodes, FType, TTableBlock::TForm::tfC);
    }
    return FCBlock;
}

const std::shared_ptr<const TTableBlock>& TTableTexts::AsmTableBlock(TAsmDialect dialect) {
    // A reference to the member of the chosen dialect, so the assignment below fills that cache
    // and the other dialect's stays as it is.
    std::shared_ptr<const TTableBlock>& block =
        dialect == TAsmDialect::adGnu ? FGnuAsmBlock : FAsmBlock;
    if (!block) {
        Codes();
        block = std::make_shared<const TTableBlock>(FCodes, FType,
                                                    dialect == TAsmDialect::adGnu
                                                        ? TTableBlock::TForm::tfGnuAsm
                                                        : TTableBlock::TForm::tfIntelAsm);
    }
    return block;
}

}  // namespace quenlox
