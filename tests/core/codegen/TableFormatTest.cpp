/*
 * Checks how the codes of a lookup table become text. A code is rounded to an integer, reduced to
 * the bits of its element type and printed in a column of at least six characters; the C and the
 * two assembler blocks lay such columns out in lines. Single values are tested first, then the
 * loop that reduces many codes, then whole blocks, whose tables come from TableOf.
 */
#include "codegen/TableFormat.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

#include <cmath>
#include <functional>
#include <vector>

#include "util/Error.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

// The row number goes in as the first value of a row and the code as the second; the expected
// blocks hold the codes alone.
TTableData TableOf(const std::vector<double>& codes) {
    TTableData table(0);
    for (std::size_t i = 0; i < codes.size(); ++i) table.Add(static_cast<double>(i), codes[i]);
    return table;
}

const std::vector<double> kTenCodes = {254, 250, 245, 239, 232, 224, 215, 205, 194, 182};

// Halves go to the even neighbour: 127.5 and 128.5 both give 128, and 2.5 gives 2. The reduction
// keeps the low bits, so 200 in ctChar is 200 - 256 = -56 and 1000 in ctByte is 1000 - 3 * 256 =
// 232. Six is the least width: 1000000 takes seven characters uncut.
TEST(FormatTableValue, RoundsReducesAndPads) {
    struct Case {
        TCType type;
        long double value;
        const char* text;
    };
    const Case cases[] = {
        {TCType::ctByte, 127.5L, "   128"},   {TCType::ctByte, 128.5L, "   128"},
        {TCType::ctInt, -0.5L, "     0"},     {TCType::ctChar, -128, "  -128"},
        {TCType::ctLong, 1000000, "1000000"}, {TCType::ctDword, 4294967295.0L, "    -1"},
        {TCType::ctChar, 200, "   -56"},      {TCType::ctByte, -1, "   255"},
        {TCType::ctInt, 40000, "-25536"},     {TCType::ctWord, -1, " 65535"},
        {TCType::ctByte, 2.5L, "     2"},     {TCType::ctByte, 3.5L, "     4"},
        {TCType::ctByte, 1000, "   232"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTableValue(c.type, c.value), c.text) << (double)c.value;
}

TEST(FormatTableValue, Failures) {
    EXPECT_EQ(ErrorMessageOf([] { FormatTableValue(static_cast<TCType>(6), 1); }), "Unknown error");
    // NaN and infinity have no integer value, and 9.3e18 lies above 2^63 - 1, about 9.22e18, so it
    // does not fit 64 bits.
    const long double bad[] = {NAN, INFINITY, 9.3e18L};
    for (long double v : bad) {
        EXPECT_EQ(ErrorMessageOf([v] { FormatTableValue(TCType::ctByte, v); }),
                  "Invalid floating point operation");
        EXPECT_EQ(ErrorMessageOf([v] { FormatTableValueWords(v); }),
                  "Invalid floating point operation");
    }
}

/// The loop over many codes reduces each as the single code does, for every type.
TEST(ReduceTableCodes, EachCodeAsReducedTableCode) {
    // -2147483649 is one below the signed 32-bit range; 2^52 + 1 is far outside it, with low 32
    // bits of 1.
    const std::vector<double> values = {
        127.5, 128.5, -0.5, -128, 1000000, 4294967295.0,  200,
        -1,    40000, 2.5,  3.5,  1000,    -2147483649.0, 0x1p52 + 1};
    for (const TCType type : {TCType::ctChar, TCType::ctByte, TCType::ctInt, TCType::ctWord,
                              TCType::ctLong, TCType::ctDword}) {
        std::vector<std::int32_t> codes(values.size());
        ReduceTableCodes(type, values, codes);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(codes[i], ReducedTableCode(type, values[i]))
                << static_cast<int>(type) << " " << values[i];
    }
    // One NaN between two good codes fails the whole call.
    std::vector<std::int32_t> codes(3);
    EXPECT_EQ(ErrorMessageOf([&] {
                  ReduceTableCodes(TCType::ctWord, {{1.0, NAN, 2.0}}, codes);
              }),
              "Invalid floating point operation");
    EXPECT_EQ(ErrorMessageOf([&] {
                  ReduceTableCodes(static_cast<TCType>(6), std::vector<double>{1.0}, codes);
              }),
              "Unknown error");
}

TEST(FormatTableValueWords, HighWordFirst) {
    // 65536 is 1 * 65536 + 0. -1 and 4294967295 share their low 32 bits, so both give two words of
    // 65535.
    EXPECT_EQ(FormatTableValueWords(65536), "     1,      0");
    EXPECT_EQ(FormatTableValueWords(-1), " 65535,  65535");
    EXPECT_EQ(FormatTableValueWords(5), "     0,      5");
    EXPECT_EQ(FormatTableValueWords(4294967295.0L), " 65535,  65535");
}

TEST(AsmDataDirective, ByType) {
    EXPECT_EQ(AsmDataDirective(TCType::ctChar), "DB");
    EXPECT_EQ(AsmDataDirective(TCType::ctByte), "DB");
    for (TCType t : {TCType::ctInt, TCType::ctWord, TCType::ctLong, TCType::ctDword})
        EXPECT_EQ(AsmDataDirective(t), "DW");
    // An unknown type gives an empty text here, where FormatTableValue raises an error.
    EXPECT_EQ(AsmDataDirective(static_cast<TCType>(6)), "");
}

TEST(BuildCTableText, WorkedExample) {
    EXPECT_EQ(BuildCTableText(TableOf(kTenCodes), TCType::ctByte),
              "       254,   250,   245,   239,   232,   224,   215,   205,\n"
              "       194,   182\n");
}

// Eight codes fill one line, which ends in a comma when a ninth code follows and without one
// otherwise.
TEST(BuildCTableText, LineEnds) {
    EXPECT_EQ(BuildCTableText(TableOf({}), TCType::ctByte), "");
    EXPECT_EQ(BuildCTableText(TableOf({1, 2, 3, 4, 5, 6, 7, 8}), TCType::ctByte),
              "         1,     2,     3,     4,     5,     6,     7,     8\n");
    EXPECT_EQ(BuildCTableText(TableOf({1, 2, 3, 4, 5, 6, 7, 8, 9}), TCType::ctByte),
              "         1,     2,     3,     4,     5,     6,     7,     8,\n"
              "         9\n");
}

// Commas stand within a line but not at its end, and the last line has no line feed. A 32-bit code
// takes two words, so a ctLong line holds five codes: 131072 is 2, 0.
TEST(BuildAsmTableText, WorkedExamples) {
    EXPECT_EQ(BuildAsmTableText(TableOf(kTenCodes), TCType::ctByte),
              "  DB       254,     250,     245,     239,     232,     224,     215,     205\n"
              "  DB       194,     182");
    EXPECT_EQ(BuildAsmTableText(TableOf({65536, 65535, -1, 131072, 5, 6}), TCType::ctLong),
              "  DW         1,      0,       0,  65535,   65535,  65535,       2,      0,"
              "       0,      5\n"
              "  DW         0,      6");
}

TEST(BuildAsmTableText, LineEnds) {
    EXPECT_EQ(BuildAsmTableText(TableOf({}), TCType::ctWord), "");
    EXPECT_EQ(BuildAsmTableText(TableOf({1, 2, 3, 4, 5, 6, 7, 8}), TCType::ctByte),
              "  DB         1,       2,       3,       4,       5,       6,       7,       8");
    const std::string dword = BuildAsmTableText(TableOf({1, 2, 3, 4, 5, 6}), TCType::ctDword);
    // Equal positions mean one line feed or none, as both searches then give npos. The next check
    // rules out none: npos + 1 is 0, and the substring would be the whole text.
    EXPECT_EQ(dword.find('\n'), dword.rfind('\n'));
    EXPECT_EQ(dword.substr(dword.find('\n') + 1), "  DW         0,      6");
}

TEST(BuildGnuAsmTableText, DirectiveBySizeAndLines) {
    EXPECT_EQ(BuildGnuAsmTableText(TableOf({}), TCType::ctByte), "");
    EXPECT_EQ(BuildGnuAsmTableText(TableOf({1, 2, 3, 4, 5, 6, 7, 8, 200}), TCType::ctChar),
              "        .byte      1,     2,     3,     4,     5,     6,     7,     8\n"
              "        .byte    -56");
    EXPECT_EQ(BuildGnuAsmTableText(TableOf({40000, -1}), TCType::ctInt),
              "        .2byte -25536,    -1");
    // 32-bit codes are one value each, printed as the signed 32 bits the C table holds.
    EXPECT_EQ(BuildGnuAsmTableText(TableOf({4294967295.0, 1000000}), TCType::ctDword),
              "        .4byte     -1,1000000");
    EXPECT_EQ(GnuAsmDataDirective(static_cast<TCType>(6)), "");
}

}  // namespace
}  // namespace quenlox
