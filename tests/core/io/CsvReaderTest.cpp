/*
 * Checks the path from CSV text to a string grid: picking the separator from the first two lines,
 * splitting quoted fields into cells, and loading from disk. Most tests pass a small literal to
 * the reader and compare cells, while two go through the writer and expect an equal grid back. The
 * file tests also pin the wording of the errors thrown for a missing file and for a folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "io/Csv.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

TEST(DetectCsvSeparator, PrefersABalancedCandidateThenTheMostFrequent) {
    struct TCase {
        const char* first;
        const char* second;
        // Zero stands for no candidate found; "title only" expects it although it holds a space,
        // so a space does not count as a separator.
        char expected;
    } cases[] = {
        {"Temp C;Resistance", "25;10000", ';'},
        {"Temp C\tResistance", "25\t10000", '\t'},
        {"a,b;c", "1,2;3", ','},       // both balanced once: the earlier candidate
        {"a;b;c,d", "1;2;3,4", ';'},   // balanced: the more frequent
        {"Temp C;R", "25;10,5", ';'},  // the comma is not balanced
        {"a|b|c", "1", '|'},           // none balanced: most frequent in either line
        {"title only", "", 0},
        {"a-b", "", '-'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectCsvSeparator(c.first, c.second), c.expected)
            << c.first << " / " << c.second;
}

TEST(ReadCsvText, SplitsQuotedFieldsAndKeepsOneRowPerLine) {
    const TStringGrid grid = ReadCsvText(
        "\"Temp, C\",\"Resistance, Ohm\"\r\n25,10K\n\"25,5\",\"say \"\"hi\"\"\"\r\n\"\",\"\"\r\n",
        2);
    // The assertion must stop the test here, since the Row calls below rely on four rows. The mix
    // of "\r\n" and "\n" must neither add rows nor leave a carriage return in a last field.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(grid.Row(0), (std::vector<std::string>{"Temp, C", "Resistance, Ohm"}));
    EXPECT_EQ(grid.Row(1), (std::vector<std::string>{"25", "10K"}));
    EXPECT_EQ(grid.Row(2), (std::vector<std::string>{"25,5", "say \"hi\""}));
    EXPECT_EQ(grid.Row(3), (std::vector<std::string>{"", ""}));
}

TEST(ReadCsvText, WidensForExtraFieldsAndLeavesMissingOnesEmpty) {
    // The 2 is only a starting width: the third title widens the grid to three columns, and the
    // short line "30" still reads as empty in column 1.
    const TStringGrid grid = ReadCsvText("T;R;note\n25;10K;room\n30\n", 2);
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.Cell(2, 1), "room");
    EXPECT_EQ(grid.Cell(0, 2), "30");
    EXPECT_EQ(grid.Cell(1, 2), "");
}

TEST(ReadCsvText, LastFieldLosesOneQuoteAtEachEnd) {
    // Neither quoted field is well formed. The stray closing quote of 2" is dropped, and "x""y
    // loses its opening quote and folds the doubled one, giving x"y without a closing quote.
    const TStringGrid grid = ReadCsvText("a,b\n1,2\"\n3,\"x\"\"y\n", 2);
    EXPECT_EQ(grid.Cell(1, 1), "2");
    EXPECT_EQ(grid.Cell(1, 2), "x\"y");
}

TEST(ReadCsvText, RoundTripsTheWriterWhateverTheCells) {
    // The constructor takes rows before columns, whereas SetCell and Cell take the column first.
    // Row 4 is never set, so a trailing row of empty cells has to survive the round trip too.
    TStringGrid grid(5, 2);
    grid.SetCell(0, 0, "Temp, C");
    grid.SetCell(1, 0, "Resistance, Ohm");
    grid.SetCell(0, 1, "25,5");
    grid.SetCell(1, 1, "10K");
    grid.SetCell(0, 2, "-40");
    grid.SetCell(1, 2, "a \"quoted\" text");
    grid.SetCell(0, 3, "\"");
    grid.SetCell(1, 3, "x,\"y\"");
    EXPECT_EQ(ReadCsvText(WriteCsvText(grid), 2), grid);
}

TEST(ReadCsvText, SkipsAByteOrderMarkAtTheStartOnly) {
    const TStringGrid grid = ReadCsvText("\xEF\xBB\xBFTemp C;R\n25;10K\n\xEF\xBB\xBF\n", 2);
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(0, 0), "Temp C");
    EXPECT_EQ(grid.Cell(1, 1), "10K");
    EXPECT_EQ(grid.Cell(0, 2), "\xEF\xBB\xBF");
    EXPECT_EQ(ReadCsvText("\xEF\xBB\xBF", 2).RowCount(), 0);
}

// One line of 10 000 fields among 12 000 short lines (about 100 KB): a dense grid would
// hold 120 million cells.
TEST(ReadCsvText, MemoryFollowsTheCellsPresent) {
    std::string text = "T,R";
    for (int i = 2; i < 10000; ++i) text += ",x";
    text += "\n";
    std::string empties = "1,2";
    // Two values plus 10000 commas make 10002 fields, which sets the column count, yet only the
    // two values are non-empty.
    empties.append(10000, ',');
    for (int row = 1; row <= 12000; ++row) text += row == 7 ? empties + "\n" : "25,10K\n";
    const TStringGrid grid = ReadCsvText(text, 2);
    ASSERT_EQ(grid.RowCount(), 12001);
    EXPECT_EQ(grid.ColumnCount(), 10002);
    EXPECT_EQ(grid.Cell(9999, 0), "x");
    EXPECT_EQ(grid.Cell(1, 12000), "10K");
    EXPECT_EQ(grid.HeldCellCount(), 10000u + 12000 * 2);
}

TEST(ReadCsvText, EmptyTextGivesNoRows) {
    EXPECT_EQ(ReadCsvText("", 2).RowCount(), 0);
}

TEST(LoadCsvFile, ReadsAFileAndNamesAMissingOne) {
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/quenlox_csv_reader.csv";
    TStringGrid grid(2, 2);
    grid.SetCell(0, 0, "Temp, C");
    grid.SetCell(0, 1, "25");
    grid.SetCell(1, 1, "10K");
    SaveCsvFile(grid, path);
    EXPECT_EQ(LoadCsvFile(path, 2), grid);
    std::filesystem::remove(path);

    const std::string missing = dir + "/quenlox_no_such_file.csv";
    try {
        LoadCsvFile(missing, 2);
        // Without this line a load that throws nothing would let the test pass.
        ADD_FAILURE() << "a missing file loaded";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(),
                  std::string(msg::kGridCannotOpenFile) + missing + ". No such file or directory");
    }
}

TEST(LoadCsvFile, AFolderIsABadInputFileNamedInTheMessage) {
    try {
        LoadCsvFile(::testing::TempDir(), 2);
        ADD_FAILURE() << "a folder loaded";
    } catch (const Error& e) {
        const std::string message = e.what();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the reason after the prefix is left open.
        EXPECT_EQ(message.rfind(
                      std::string(msg::kBadInputFile) + ": \"" + ::testing::TempDir() + "\". ", 0),
                  0u)
            << message;
    }
}

}  // namespace
}  // namespace quenlox
