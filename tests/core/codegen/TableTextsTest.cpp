/*
 * Checks the table texts that several outputs share. TTableTexts gives the reduced codes and the
 * CR LF blocks for C and assembler, which are compared with blocks put together here by printf.
 * TGeneratedText joins a text with a block at given offsets and must read, write and compare as
 * the joined bytes. The Expand functions that take a TTableTexts must give what plain replacement
 * of %TABLE_DATA% gives.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ErrorMessage.h"
#include "codegen/GeneratedText.h"
#include "codegen/RangeCheck.h"
#include "codegen/Results.h"
#include "codegen/TableFormat.h"
#include "codegen/Templates.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

TTableData TableOf(const std::vector<double>& codes) {
    TTableData table(0);
    for (std::size_t i = 0; i < codes.size(); ++i) table.Add(static_cast<double>(i), codes[i]);
    return table;
}

/// Codes across every width "%6d" gives, with exact halves and both signs.
std::vector<double> MixedCodes() {
    // 99999 takes five characters, 100000 and -99999 take six and -100000 seven: the widths around
    // the six-character column, in the types that hold them.
    std::vector<double> codes = {0,           -0.5,    0.5,    1.5,      2.5,          -1.5,
                                 9,           10,      99.5,   100,      99999,        100000,
                                 -99999,      -100000, 999999, 1000000,  -2147483648., 2147483647,
                                 4294967295., 65535,   65536,  -32768.5, 127.5,        -128.5};
    // The fixed seed repeats the same codes on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> wide(-3e9, 3e9);
    std::uniform_int_distribution<int> narrow(-70000, 70000);
    // Odd rounds give reals up to 3e9 in size, beyond the signed 32-bit range, so the reduction
    // has to wrap; even rounds give halves of whole numbers, which are exact ties when the number
    // is odd.
    for (int i = 0; i < 300; ++i) codes.push_back(i % 2 ? wide(random) : narrow(random) / 2.0);
    return codes;
}

/// The printf form of one reduced code: the oracle the writer is checked against.
std::string Printf(TCType type, double code) {
    // llrint rounds halves to even in the default rounding mode, so 2.5 gives 2. The 64-bit result
    // keeps codes such as 4294967295 whole until the cast to the element type takes the low bits.
    const auto rounded = static_cast<std::int64_t>(std::llrint(code));
    long long reduced = 0;
    switch (type) {
        case TCType::ctChar:
            reduced = static_cast<std::int8_t>(rounded);
            break;
        case TCType::ctByte:
            reduced = static_cast<std::uint8_t>(rounded);
            break;
        case TCType::ctInt:
            reduced = static_cast<std::int16_t>(rounded);
            break;
        case TCType::ctWord:
            reduced = static_cast<std::uint16_t>(rounded);
            break;
        // ctLong and ctDword both print as signed 32 bits, so 4294967295 gives -1.
        default:
            reduced = static_cast<std::int32_t>(rounded);
            break;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%6lld", reduced);
    return buffer;
}

std::string PrintfWords(double code) {
    // Narrowing to unsigned 32 bits gives a negative code its two's complement bits: -1 makes the
    // words 65535 and 65535.
    const auto low32 = static_cast<std::uint32_t>(std::llrint(code));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%6u, %6u", low32 >> 16, low32 & 0xFFFFu);
    return buffer;
}

const TCType kAllTypes[] = {TCType::ctChar, TCType::ctByte, TCType::ctInt,
                            TCType::ctWord, TCType::ctLong, TCType::ctDword};

TEST(TableTexts, BlocksMatchPrintfForEveryTypeAndWidth) {
    const std::vector<double> codes = MixedCodes();
    const TTableData table = TableOf(codes);
    for (TCType type : kAllTypes) {
        std::string c;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            c += (i % 8 == 0 ? "    " : "") + Printf(type, codes[i]);
            // A comma ends a full line in C; the last code gets the line feed alone, even when it
            // is the eighth of its line.
            c += i + 1 == codes.size() ? "\n" : (i % 8 == 7 ? ",\n" : ",");
        }
        const bool words = type == TCType::ctLong || type == TCType::ctDword;
        const std::size_t perLine = words ? 5 : 8;
        std::string asmText;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (i % perLine == 0)
                asmText += "  " + std::string(AsmDataDirective(type)) + "  ";
            asmText += "  " + (words ? PrintfWords(codes[i]) : Printf(type, codes[i]));
            // In assembler a line feed takes the comma's place, since a directive ends with its
            // line, and nothing follows the last code.
            if (i + 1 < codes.size())
                asmText += i % perLine == perLine - 1 ? "\n" : ",";
        }
        const int index = static_cast<int>(type);
        EXPECT_EQ(BuildCTableText(table, type), c) << index;
        EXPECT_EQ(BuildAsmTableText(table, type), asmText) << index;
        TTableTexts texts(table, type);
        EXPECT_EQ(texts.CBlock(), NormalizeLines(c)) << index;
        // The block ends without CR LF, so that template text can follow its last code on the same
        // line; NormalizeLines ends the last line, hence the added pair.
        EXPECT_EQ(texts.AsmBlock() + "\r\n", NormalizeLines(asmText)) << index;
        // Known before they are written.
        EXPECT_EQ(texts.CTableBlock()->Size(), texts.CBlock().size()) << index;
        EXPECT_EQ(texts.AsmTableBlock()->Size(), texts.AsmBlock().size()) << index;
    }
}

/// A text read whole, read in pieces and compared: the block's bytes in their places.
TEST(TableTexts, ATextWithItsTableBlockReadsAsItsBytes) {
    const TTableData table = TableOf(MixedCodes());
    TTableTexts texts(table, TCType::ctLong);
    // The offsets count in the seven bytes of the text: 0 is before "ab", 4 is after its line end
    // and is given twice, so two blocks stand there in a row, and 7 is the end.
    const TGeneratedText text("ab\r\nc\r\n", {0, 4, 4, 7}, texts.AsmTableBlock());
    const std::string& block = texts.AsmBlock();
    const std::string expected = block + "ab\r\n" + block + block + "c\r\n" + block;
    EXPECT_EQ(text.Bytes(), expected);
    EXPECT_EQ(text.size(), expected.size());
    std::string pieces;
    text.Write([&pieces](std::string_view piece) { pieces += piece; });
    EXPECT_EQ(pieces, expected);

    TTableTexts again(table, TCType::ctDword);
    // Equality goes by bytes: ctLong and ctDword print the same word pairs, so a block of another
    // object and type compares equal, as does the plain joined text. A moved offset, another width
    // or another table does not.
    EXPECT_TRUE(text == TGeneratedText("ab\r\nc\r\n", {0, 4, 4, 7}, again.AsmTableBlock()));
    EXPECT_TRUE(text == TGeneratedText(expected));
    EXPECT_FALSE(text == TGeneratedText("ab\r\nc\r\n", {0, 4, 7, 7}, again.AsmTableBlock()));
    TTableTexts word(table, TCType::ctWord);
    EXPECT_FALSE(text == TGeneratedText("ab\r\nc\r\n", {0, 4, 4, 7}, word.AsmTableBlock()));
    const TTableData other = TableOf({1, 2, 3});
    TTableTexts few(other, TCType::ctLong);
    EXPECT_FALSE(text == TGeneratedText("ab\r\nc\r\n", {0, 4, 4, 7}, few.AsmTableBlock()));
}

TEST(TableTexts, CodesThatDoNotRoundFailEveryTime) {
    const TTableData withNan = TableOf({1, std::nan(""), 2});
    TTableTexts texts(withNan, TCType::ctWord);
    // A failed CBlock must leave no half-made codes behind for AsmBlock to use: both calls raise
    // the error.
    EXPECT_EQ(ErrorMessageOf([&] { texts.CBlock(); }), "Invalid floating point operation");
    EXPECT_EQ(ErrorMessageOf([&] { texts.AsmBlock(); }), "Invalid floating point operation");
    const TTableData one = TableOf({1});
    TTableTexts unknownType(one, static_cast<TCType>(6));
    EXPECT_EQ(ErrorMessageOf([&] { unknownType.Codes(); }), "Unknown error");
    const TTableData none = TableOf({});
    // With no code to reduce, the unknown type raises nothing.
    TTableTexts empty(none, static_cast<TCType>(6));
    EXPECT_TRUE(empty.Codes().empty());
    EXPECT_EQ(empty.CBlock(), "");
}

/// A fixed table that wrapped counts more rows than its columns hold: reading it whole
/// fails at the first row beyond them, as reading it row by row does.
TEST(TableTexts, RowsBeyondAWrappedTablesColumnsRaise) {
    TTableData ring(3);
    for (int i = 0; i < 5; ++i) ring.Add(i, 10 + i);
    TTableTexts texts(ring, TCType::ctByte);
    // Rows 0 to 2 are held and five were added, so reading row 3 fails.
    EXPECT_EQ(ErrorMessageOf([&] { texts.Codes(); }), "Range check error");
    EXPECT_EQ(ErrorMessageOf([&] { TResultsView(ring, TCType::ctByte, {}); }), "Range check error");
    TThermistorConfiguration configuration;
    EXPECT_EQ(ErrorMessageOf([&] { MendElementType(ring, configuration); }), "Range check error");
}

/// The block goes in as ReplacePlaceholder would put the line-feed block in: templates
/// that are not CR LF lines throughout are normalized whole, as before.
TEST(TableTexts, ExpansionEqualsReplacingTheLineFeedBlock) {
    const TTableData table = TableOf({1, 2, 3, 4, 5, 6, 7, 8, 9, -10, 11});
    TThermistorConfiguration configuration;
    configuration.ElementType = TCType::ctInt;
    const char* templates[] = {"%TABLE_DATA%",
                               "a\r\n%TABLE_DATA%\r\n",
                               "a\n%TABLE_DATA%};\r\n",
                               "a\r%TABLE_DATA%",
                               "%table_data%\n\n%TABLE_DATA%",
                               "x%TABLE_DATA%y",
                               "no table here\r\n",
                               "\r\n%TABLE_DATA%\r\n%TABLE_DATA%\r\n"};
    for (const char* text : templates) {
        std::string c = text, asmText = text;
        ReplacePlaceholder(c, "%TABLE_DATA%", BuildCTableText(table, configuration.ElementType));
        ReplacePlaceholder(asmText, "%TABLE_DATA%",
                           BuildAsmTableText(table, configuration.ElementType));
        TTableTexts shared(table, configuration.ElementType);
        EXPECT_EQ(ExpandCHeader(text, configuration, table, shared, "0000000000000000"), c) << text;
        // The base name has no effect here, as no template has %C_HEADER_FILE%, so header and
        // source expect the same text.
        EXPECT_EQ(ExpandCSource(text, configuration, table, "T", shared, "0000000000000000"), c)
            << text;
        EXPECT_EQ(ExpandAsmSource(text, configuration, table, shared, "0000000000000000"), asmText)
            << text;
    }
}

}  // namespace
}  // namespace quenlox
