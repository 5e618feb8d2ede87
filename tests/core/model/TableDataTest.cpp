/*
 * Checks a table of temperature and value rows that either grows or has a fixed number of slots. A
 * capacity of 0 at construction makes it growable; any other capacity used here makes it a ring
 * that starts over at slot 0 when full, while Count goes on rising. Reads are therefore checked
 * against the capacity, but SetValue against Count. The tests follow the write position, the
 * running extremes and the contents of unwritten slots through Add, Clear and SetCapacity. The
 * last one holds AddRows to the result of single Adds.
 */
#include "model/TableData.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

#include <cmath>
#include <string>

#include "util/Error.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

TEST(TableData, NewGrowableTableIsEmpty) {
    TTableData table(0);
    EXPECT_EQ(table.Count, 0);
    EXPECT_EQ(table.MaxValue, -1);
    EXPECT_TRUE(table.Growable());
    // There is no slot at all before the first Add, so even index 0 is out of range.
    EXPECT_EQ(ErrorMessageOf([&] { table.GetValue(0); }), "Range check error");
}

TEST(TableData, GrowableTableDoublesItsCapacity) {
    TTableData table(0);
    // The capacity doubles as soon as the last free slot is filled, not on the Add after that: the
    // second row fills 2 slots and leaves 4, the fourth leaves 8. So the write position equals
    // Count and does not wrap.
    const int expected[] = {2, 4, 4, 8};
    for (int i = 0; i < 4; ++i) {
        table.Add(i, i * 10);
        EXPECT_EQ(table.Capacity(), expected[i]) << "after Add " << i + 1;
        EXPECT_EQ(table.WritePos(), table.Count);
    }
}

TEST(TableData, FixedTableWrapsAndRestartsItsExtremes) {
    TTableData table(3);
    table.Add(1, 10);
    table.Add(2, 30);
    table.Add(3, 20);
    EXPECT_EQ(table.MaxValue, 30);
    EXPECT_EQ(table.MinTemperature, 1);
    EXPECT_EQ(table.MaxTemperature, 3);
    // The position wraps with the row that fills the last slot, so the next Add overwrites slot 0.
    EXPECT_EQ(table.WritePos(), 0);
    table.Add(0, 5);
    EXPECT_EQ(table.Count, 4);
    EXPECT_EQ(table.GetValue(0), 5);
    // Writing slot 0 restarts the extremes from that row alone. The maximum drops to 5 although
    // the 30 of the previous round is still in slot 1, so the extremes describe the current round
    // and not all the slots.
    EXPECT_EQ(table.MaxValue, 5);
    EXPECT_EQ(table.MinTemperature, 0);
    EXPECT_EQ(table.MaxTemperature, 0);
    EXPECT_EQ(table.GetValue(1), 30);
}

TEST(TableData, ClearFillsEverySlot) {
    TTableData table(4);
    table.Add(1, 2);
    table.Add(3, 4);
    table.Clear();
    EXPECT_EQ(table.Count, 0);
    // Slot 3 was not written and Count is 0, yet the read succeeds: Clear keeps the four slots and
    // fills both columns with the marker.
    EXPECT_EQ(table.GetValue(3), -999.0);
    EXPECT_EQ(table.GetTemperature(1), -999.0);
    EXPECT_EQ(table.MaxValue, -1);
    EXPECT_EQ(table.Capacity(), 4);
}

/// Every slot of both columns, "temperature/value" joined by blanks.
std::string Slots(const TTableData& table) {
    std::string text;
    // Runs to the capacity and not to Count, so that slots without a row show up as well.
    for (int i = 0; i < table.Capacity(); ++i)
        text += std::to_string(static_cast<int>(table.GetTemperature(i))) + "/" +
                std::to_string(static_cast<int>(table.GetValue(i))) + " ";
    return text;
}

// Slots that were never written keep what a resize or Clear left there, as a sweep leaves
// them: its rows, then the doubled capacity's new slots.
TEST(TableData, UnwrittenSlotsHoldWhatResizeAndClearLeft) {
    TTableData table(0);
    table.SetCapacity(3);
    // The third row fills the table and doubles it to 6 slots; the three new ones hold zeros.
    for (int i = 1; i <= 3; ++i) table.Add(i, 10 * i);
    EXPECT_EQ(Slots(table), "1/10 2/20 3/30 0/0 0/0 0/0 ");
    table.Clear();
    // The six cleared slots keep their -999, and the two that are added start at 0.
    table.SetCapacity(8);
    EXPECT_EQ(Slots(table), "-999/-999 -999/-999 -999/-999 -999/-999 -999/-999 -999/-999 0/0 0/0 ");
    table.Add(4, 40);
    table.SetValue(0, 41);
    // Shrinking to 2 drops the other slots for good: growing back to 3 brings a 0, not the -999
    // that was there before.
    table.SetCapacity(2);
    table.SetCapacity(3);
    EXPECT_EQ(Slots(table), "4/41 -999/-999 0/0 ");
    const TTableData copy = table;
    EXPECT_EQ(Slots(copy), Slots(table));
    EXPECT_EQ(ErrorMessageOf([&] { table.GetValue(3); }), "Range check error");
}

TEST(TableData, NanValueReplacesTheMaximum) {
    TTableData table(0);
    table.Add(0, 1);
    // A plain "greater than" test would keep the 1, because comparisons with NaN are false. The
    // NaN has to take over as the maximum.
    table.Add(1, std::nan(""));
    EXPECT_TRUE(std::isnan(static_cast<double>(table.MaxValue)));
}

TEST(TableData, SetValueChecksTheRowCount) {
    TTableData table(4);
    table.Add(1, 2);
    // rfind with position 0 looks for the text at the very start, which makes this a prefix test.
    // Row 1 has a slot but has not been added, so it can be read and not set.
    EXPECT_EQ(ErrorMessageOf([&] { table.SetValue(1, 1); }).rfind("Resistance Index to big  (", 0),
              0u)
        << "the assertion names the message with its trailing blank, then the source";
    // The refused call has left the slot at its initial 0.
    EXPECT_EQ(table.GetValue(1), 0);
    table.SetValue(0, 7);
    EXPECT_EQ(table.GetValue(0), 7);
}

TEST(TableData, AssertionNamesTheSourceFileAndLine) {
    TTableData table(2);
    table.Add(1, 1);
    table.Add(2, 2);
    table.Add(3, 3);  // wraps: write position 1
    // The write position is still 1, but slot 0 is now the last one, so the next Add has nowhere
    // to write and must fail.
    table.SetCapacity(1);
    const std::string message = ErrorMessageOf([&] { table.Add(4, 4); });
    EXPECT_EQ(message.rfind("Assertion failure (TableData.cpp, line ", 0), 0u) << message;
    // The failed Add changes nothing: Count stays at 3, and slot 0 holds the third row, which had
    // wrapped onto it.
    EXPECT_EQ(table.Count, 3);
    EXPECT_EQ(table.GetValue(0), 3);
}

TEST(TableData, SetCapacityTakesNonPositiveAsOne) {
    // Unlike a capacity of 0 at construction, a later SetCapacity with 0 or less leaves a single
    // slot.
    for (int n : {0, -5}) {
        TTableData table(4);
        table.SetCapacity(n);
        EXPECT_EQ(table.Capacity(), 1);
        EXPECT_NO_THROW(table.GetValue(0));
        EXPECT_EQ(ErrorMessageOf([&] { table.GetValue(1); }), "Range check error");
    }
}

TEST(TableData, ReadingPastAFixedTableOfAHundredFails) {
    TTableData table(100);
    // The last of the 101 rows lands on slot 0. Count is then larger than the capacity, so an
    // index below Count is not enough to make a read valid.
    for (int i = 0; i < 101; ++i) table.Add(i, i);
    EXPECT_EQ(table.Count, 101);
    EXPECT_EQ(table.GetValue(0), 100);
    EXPECT_EQ(ErrorMessageOf([&] { table.GetValue(100); }), "Range check error");
}

/// Everything observable of a table, NaN-safe.
std::string StateOf(const TTableData& table) {
    // Compared as text because a NaN is not equal to itself, whereas two tables that both hold one
    // print the same.
    std::string state = std::to_string(table.Count) + " " + std::to_string(table.WritePos()) + " " +
                        std::to_string(table.Capacity()) + " " +
                        std::to_string(static_cast<double>(table.MaxValue)) + " " +
                        std::to_string(static_cast<double>(table.MinTemperature)) + " " +
                        std::to_string(static_cast<double>(table.MaxTemperature)) + ":";
    for (int i = 0; i < table.Capacity(); ++i)
        state +=
            " " + std::to_string(table.GetTemperature(i)) + "/" + std::to_string(table.GetValue(i));
    return state;
}

TEST(TableData, AddRowsIsAddOfEveryRowInTurn) {
    // Extremes early on, so that a missed restart at slot 0 shows; a NaN late.
    const double temperatures[] = {5, -30, 8, 40, 1, 12, -7, 2, 0, 4, 9, -1, 3, 6, 11, -2};
    const double values[] = {1, 100, -2, 4, 3, 9, 4, 12, 0, 5, 2, 8, 6, NAN, 10, 11};
    // The runs add up to the 16 rows. The single first row gives the capacity change its place,
    // the 0 checks an empty run, and 6 rows into 3 slots wrap more than once within one call.
    const int runs[] = {1, 4, 3, 0, 6, 2};
    struct Setup {
        int capacity;
        int shrinkTo;  // after the first row; 0: never
    };
    // Covers a growable table, two rings, a growable table resized to 7, and a ring of 4 cut to 1.
    // In the last one the write position is outside after the first row, so each later run with
    // rows must fail.
    for (const Setup setup : {Setup{0, 0}, Setup{5, 0}, Setup{3, 0}, Setup{0, 7}, Setup{4, 1}}) {
        TTableData byRow(setup.capacity);
        TTableData byRun(setup.capacity);
        int next = 0;
        for (const int run : runs) {
            std::string rowError(quenlox::testing::kNoError);
            // Stops at the first row that fails, as a single AddRows call would, so that both
            // tables have taken the same rows when they are compared.
            for (int k = 0; k < run && rowError == quenlox::testing::kNoError; ++k)
                rowError =
                    ErrorMessageOf([&] { byRow.Add(temperatures[next + k], values[next + k]); });
            const std::string runError =
                ErrorMessageOf([&] { byRun.AddRows(temperatures + next, values + next, run); });
            // The message contains the source line of the assertion, so both ways of adding must
            // fail at the same check.
            EXPECT_EQ(runError, rowError) << "capacity " << setup.capacity;
            EXPECT_EQ(StateOf(byRun), StateOf(byRow))
                << "capacity " << setup.capacity << ", row " << next;
            next += run;
            // True just once, after the first run, since the later runs, the empty one included,
            // leave `next` above 1.
            if (next == 1 && setup.shrinkTo > 0) {
                byRow.SetCapacity(setup.shrinkTo);
                byRun.SetCapacity(setup.shrinkTo);
            }
        }
    }
}

}  // namespace
}  // namespace quenlox
