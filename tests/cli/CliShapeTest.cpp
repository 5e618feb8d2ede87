// quenlox-cli's table shapes as whole processes: the options and their usage errors, the
// breakpoint and indexed tables' errors checked against an independent computation of the
// pairs `table --raw` prints, the report's keys for every shape, a target error that sizes
// the table, the project file, `inputs`, and the mends of the uniform table's report and
// texts (resolution inside the range, the last entry's temperature).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "IndependentShapes.h"
#include "Text.h"

namespace {

namespace fs = std::filesystem;

using namespace quenlox;
using namespace quenlox::testing;

/// The README's NTC on the start formula (NADCMax · Rt / (Rt + 5000)), -40..125.
constexpr const char* kReadme =
    "--coefficients 1.009249522e-3,2.378405444e-4,2.019202697e-7 --tmin=-40 --tmax 125";
/// A 100 kOhm hot-end NTC by three datasheet points on a 4.7 kOhm pull-up, 10 bit, 0..300.
constexpr const char* kHotEnd =
    "--points 25,100K,150,1641.9,250,226.15 --formula pullup-divider --param R_PULLUP=4700 "
    "--bits 10 --tmin=0 --tmax 300";

// Rebuilds the curve behind the options in kReadme without using the program's own results. The
// fourth argument is the formula's full scale, 2^bits - 1, which is 1023 at 10 bits and 4095 at
// 12; the last is the fixed 5000 ohm resistor.
TIndependentCurve ReadmeCurve(int bits) {
    return TIndependentCurve(1.009249522e-3L, 2.378405444e-4L, 2.019202697e-7L,
                             std::ldexp(1.0L, bits) - 1, 5000);
}

// Must describe the same sensor as the options in kHotEnd: the points, the pull-up and the 10 bits
// are written out in both places and have to change together. The scale here is 1024, not the 1023
// of ReadmeCurve; the wrong one would move the temperatures and break the comparisons to 1e-6.
TIndependentCurve HotEndCurve() {
    const auto abc = TIndependentCurve::ThreePoint({25, 100000, 150, 1641.9L, 250, 226.15L});
    return TIndependentCurve(abc[0], abc[1], abc[2], 1024, 4700);
}

/// The codes whose true temperature lies in [low, high], lowest first (the curves' codes
/// fall as the temperature rises).
std::pair<long, long> CodesInRange(const TIndependentCurve& curve, long maxCode, long double low,
                                   long double high) {
    // Both stay -1 when no code lies in the range.
    long first = -1, last = -1;
    // Code 0 would mean a resistance of 0 and, on the README's formula, the full scale an infinite
    // one. Neither has a usable temperature, so the loop runs from 1 to maxCode - 1.
    for (long code = 1; code < maxCode; ++code) {
        const long double t = curve.TemperatureAtCode(code);
        if (t < low || t > high)
            continue;
        // The first hit fixes the low end and each later hit moves the high end. As the curve is
        // monotonic, the codes in range have no gaps, and last - first + 1 is their count.
        if (first < 0)
            first = code;
        last = code;
    }
    return {first, last};
}

/// `table --raw` lines as (temperature, code) pairs, temperatures as stored hundredths.
TStoredTemperatures Hundredths(const std::vector<std::pair<double, long>>& rows) {
    // Rounding matters because a parsed decimal times 100 can land just below the whole number:
    // 0.29 * 100 gives 28.999..., which a plain cast would turn into 28. The 16-bit result holds
    // up to 327.67 degrees, enough for the 300 of the hot end.
    TStoredTemperatures stored;
    for (const auto& row : rows)
        stored.Hundredths.push_back(static_cast<std::int16_t>(std::lround(row.first * 100)));
    return stored;
}

// Splits each line at its first ": " and skips lines without one; a repeated key keeps its last
// value. The map sorts its keys, so a check on their order has to use Names instead.
std::map<std::string, std::string> Values(const std::string& text) {
    std::map<std::string, std::string> values;
    for (const std::string& line : Split(text, '\n'))
        if (const std::size_t colon = line.find(": "); colon != std::string::npos)
            values[line.substr(0, colon)] = line.substr(colon + 2);
    return values;
}

// Keeps the printed order and any repeats. A line without a colon is kept whole, because find then
// returns npos and substr takes everything, so a stray line shows up as an unexpected name.
std::vector<std::string> Names(const std::string& text) {
    std::vector<std::string> names;
    for (const std::string& line : Split(text, '\n'))
        names.push_back(line.substr(0, line.find(':')));
    return names;
}

// The helpers below each run the program, and Out() and Err() then describe that latest run. A
// test that needs an earlier output must copy it before it calls another helper.
class CliShape : public TCliTest {
  protected:
    CliShape() : TCliTest("quenlox-cli-shape-") {}

    /// The entries `table --raw` prints for the arguments.
    std::vector<std::pair<double, long>> RawEntries(const std::string& arguments) {
        // EXPECT and not ASSERT, since the fatal macros return without a value and compile only in
        // functions returning void.
        EXPECT_EQ(Cli("table --raw " + arguments), 0) << Err();
        std::vector<std::pair<double, long>> rows;
        for (const std::string& line : Split(Out(), '\n')) {
            // A line such as "25.5,512" becomes (25.5, 512). stol stops at the first character
            // that is not a digit, so a carriage return at the end of the line does no harm.
            const std::size_t comma = line.find(',');
            rows.push_back({std::stod(line.substr(0, comma)), std::stol(line.substr(comma + 1))});
        }
        return rows;
    }

    // Builds the table from the printed pairs alone, so an error measured on it is that of the
    // output a user gets and not a figure the program claims. The entries stay in the order
    // printed.
    TBreakpointTable Breakpoints(const std::string& arguments) {
        const auto rows = RawEntries(arguments);
        TBreakpointTable table;
        for (const auto& row : rows) table.Codes.push_back(static_cast<std::int32_t>(row.second));
        table.Temperatures = Hundredths(rows);
        return table;
    }

    // Keeps only the first code: the others follow from it in steps of 2^shift. The shift is not
    // read from the output, so the caller has to pass the one its arguments ask for; at(0) throws
    // if nothing was printed.
    TIndexedTable Indexed(const std::string& arguments, int shift) {
        const auto rows = RawEntries(arguments);
        TIndexedTable table;
        table.FirstCode = static_cast<std::int32_t>(rows.at(0).second);
        table.Shift = shift;
        table.Temperatures = Hundredths(rows);
        return table;
    }

    /// The report's max_error for the arguments.
    long double ReportedError(const std::string& arguments) {
        EXPECT_EQ(Cli("report " + arguments), 0) << Err();
        // A report without the key yields an empty string here, on which stold throws, so the test
        // fails instead of comparing against 0. Out() still holds the report afterwards, and
        // callers read further keys from it.
        return std::stold(Values(Out())["max_error"]);
    }
};

TEST_F(CliShape, OptionsAndTheirUsageErrors) {
    // The file names a shape but no size for it. That lets the last three rows show how options
    // meet it: --step is refused because the shape is breakpoints, --entries sizes it, and --shape
    // indexed overrides it.
    Write("bp.quenlox",
          "format = 1\n[characteristic]\ncoefficients = [1.009249522e-3, 2.378405444e-4, "
          "2.019202697e-7]\n[adc]\nbits = 10\n[code]\nshape = \"breakpoints\"\n");
    // Each row runs through both table and report. Status 2 marks a usage error. Messages that end
    // in a newline pin the whole first line; the others pin only its beginning, so the text after
    // it may change.
    const struct {
        std::string options;
        int status;
        std::string message;  ///< the start of standard error
    } rows[] = {
        {"--shape breakpoints --entries 8", 0, ""},
        {"--shape indexed --index-shift 5", 0, ""},
        {"--shape uniform --step 2", 0, ""},
        {"--shape breakpoints --step 2", 2, "'--step' is only for the uniform shape\n"},
        {"--shape indexed --step 2", 2, "'--step' is only for the uniform shape\n"},
        {"--shape indexed --entries 8", 2, "'--entries' is only for the breakpoints shape\n"},
        {"--entries 8", 2, "'--entries' is only for the breakpoints shape\n"},
        {"--shape breakpoints --index-shift 3", 2,
         "'--index-shift' is only for the indexed shape\n"},
        {"--index-shift 3", 2, "'--index-shift' is only for the indexed shape\n"},
        {"--shape breakpoints --entries 8 --max-error 0.1", 2, "--max-error excludes --entries"},
        {"--shape indexed --index-shift 3 --max-error 0.1", 2,
         "--max-error excludes --index-shift"},
        {"--shape breakpoints --entries 1", 2, "--entries: Value 1 not in range"},
        {"--shape breakpoints --entries 65536", 2, "--entries: Value 65536 not in range"},
        {"--shape indexed --index-shift 9", 2, "--index-shift: Value 9 not in range"},
        {"--shape square", 2, "--shape: square not in {uniform,breakpoints,indexed}"},
        // The project file's shape counts as --shape would.
        {"--project " + Quoted("bp.quenlox") + " --step 2", 2,
         "'--step' is only for the uniform shape\n"},
        {"--project " + Quoted("bp.quenlox") + " --entries 9", 0, ""},
        {"--project " + Quoted("bp.quenlox") + " --shape indexed --index-shift 2", 0, ""},
    };
    for (const auto& row : rows)
        for (const char* command : {"table", "report"}) {
            // Project rows take the coefficients and the bits from the file, so the README's
            // options are added to the other rows only.
            const std::string arguments =
                std::string(command) + " " + row.options +
                (row.options.starts_with("--project") ? std::string()
                                                      : std::string(" ") + kReadme + " --bits 10");
            EXPECT_EQ(Cli(arguments), row.status) << arguments << "\n" << Err();
            // A row with an empty message compares two empty strings, which leaves standard error
            // unchecked when the command succeeds.
            EXPECT_EQ(Err().substr(0, row.message.size()), row.message) << arguments;
            if (row.status != 0) {
                // A refused command must leave standard output empty, so that redirected output
                // never holds part of a table.
                EXPECT_EQ(Out(), "") << arguments;
            }
        }
    // generate refuses the same before it writes anything.
    EXPECT_EQ(Cli(std::string("generate --shape breakpoints --step 2 ") + kReadme + " --out " +
                  Quoted("T")),
              2);
    EXPECT_FALSE(fs::exists(Path("T.h")));
}

// Sets three figures against each other for each size: the target, the error the report states,
// and the error computed here from the printed table. Agreement of the last two shows that the
// report describes the table that is printed.
TEST_F(CliShape, BreakpointTablesOfTheHotEndMeetTheTargets) {
    const TIndependentCurve curve = HotEndCurve();
    // The same codes serve every row: the range depends on the sensor and the sweep, not on the
    // size of the table.
    const auto [first, last] = CodesInRange(curve, 1023, 0, 300);
    const struct {
        int entries;
        long double target;
    } rows[] = {{16, 0.52L}, {32, 0.122L}, {64, 0.034L}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entries);
        const std::string arguments =
            std::string(kHotEnd) + " --shape breakpoints --entries " + std::to_string(row.entries);
        const long double reported = ReportedError(arguments);
        // Copied now, because Breakpoints runs the program again below and replaces Out().
        const std::map<std::string, std::string> values = Values(Out());
        EXPECT_EQ(values.at("rows"), std::to_string(row.entries));
        // Checks that the program and the independent curve agree on which codes lie within 0..300
        // before any error over them is compared.
        EXPECT_EQ(values.at("codes"), std::to_string(last - first + 1));
        EXPECT_EQ(values.at("shape"), "breakpoints");
        // 10-bit codes and hundredths: two bytes each.
        EXPECT_EQ(values.at("table_bytes"), std::to_string(4 * row.entries));
        EXPECT_LE(reported, row.target);
        // A second process with the same arguments has to choose the same table as the report did;
        // a choice that varied between runs would fail the comparison below.
        const TBreakpointTable table = Breakpoints(arguments);
        ASSERT_EQ(table.Codes.size(), static_cast<std::size_t>(row.entries));
        const long double checked = IndependentMaxError(table, curve, first, last);
        EXPECT_LE(checked, row.target);
        EXPECT_NEAR(checked, reported, 1e-6L);
    }
}

// Shows that the count is the smallest from both sides: the table chosen for the target meets it,
// and one with a single entry less does not.
TEST_F(CliShape, ATargetErrorTakesTheFewestBreakpoints) {
    const std::string arguments = std::string(kReadme) + " --bits 10 --shape breakpoints";
    ASSERT_EQ(Cli("report " + arguments + " --max-error 0.05"), 0) << Err();
    ASSERT_TRUE(Err().starts_with("entries: ")) << Err();
    // "entries: " is nine characters long, so the number starts at index 9; stoi stops at the
    // newline after it. The ASSERT above makes sure that the prefix is there.
    const int entries = std::stoi(Err().substr(9));
    // An upper bound and not an exact count, so a chooser that manages with fewer entries still
    // passes.
    EXPECT_LE(entries, 38);
    EXPECT_EQ(Values(Out()).at("rows"), std::to_string(entries));
    const TIndependentCurve curve = ReadmeCurve(10);
    const auto [first, last] = CodesInRange(curve, 1023, -40, 125);
    // Passes the target and not the count found above, so the table command has to make the same
    // search by itself.
    EXPECT_LE(IndependentMaxError(Breakpoints(arguments + " --max-error 0.05"), curve, first, last),
              0.05L);
    // One entry less misses it.
    EXPECT_GT(ReportedError(arguments + " --entries " + std::to_string(entries - 1)), 0.05L);
}

/// The largest error of the knots holding the exact temperature, interpolated exactly.
long double ExactKnotError(const TIndexedTable& knots, const TIndependentCurve& curve, long first,
                           long last) {
    // Serves as the yardstick for the fitted tables: what plain interpolation between true
    // temperatures at the same knots would cost, with no rounding to hundredths.
    long double largest = 0;
    for (long code = first; code <= last; ++code) {
        const long step = 1L << knots.Shift;
        // Rounds down to the knot at or below the code. With a first knot of 320 and shift 4, code
        // 341 gives 21 / 16 * 16 = 16, so k0 is 336. This needs code >= FirstCode, as integer
        // division rounds toward zero and would pick the wrong knot below it.
        const long k0 = knots.FirstCode + (code - knots.FirstCode) / step * step;
        const long double t0 = curve.TemperatureAtCode(k0);
        const long double t1 = curve.TemperatureAtCode(k0 + step);
        // The cast has to come before the division, or the fraction would always be 0. Code 341
        // above knot 336 gives 5 / 16 = 0.3125.
        const long double s = static_cast<long double>(code - k0) / step;
        largest = std::max(largest, std::fabs(t0 + (t1 - t0) * s - curve.TemperatureAtCode(code)));
    }
    return largest;
}

TEST_F(CliShape, IndexedTablesOfTwelveBits) {
    const TIndependentCurve curve = ReadmeCurve(12);
    const auto [first, last] = CodesInRange(curve, 4095, -40, 125);
    const std::string arguments = std::string(kReadme) + " --bits 12 --shape indexed";
    // With shift 0 each code is its own knot and nothing is interpolated. Only the rounding to
    // hundredths is left, at most 0.005 degrees, and the bound of 0.006 below allows slightly
    // more.
    const long double everyCode = ReportedError(arguments + " --index-shift 0");
    EXPECT_EQ(Values(Out()).at("rows"), std::to_string(last - first + 1));
    EXPECT_LE(everyCode, 0.006L);
    for (const int shift : {4, 5}) {
        SCOPED_TRACE(shift);
        const std::string sized = arguments + " --index-shift " + std::to_string(shift);
        const TIndexedTable table = Indexed(sized, shift);
        // Knots at the multiples of 2^K around the codes in range, two bytes each.
        EXPECT_EQ(table.FirstCode % (1 << shift), 0);
        EXPECT_LE(table.FirstCode, first);
        // The last knot must reach the last code, or the codes above it would have no segment to
        // be interpolated in.
        EXPECT_GE(table.KnotCode(table.Temperatures.Size() - 1), last);
        const long double checked = IndependentMaxError(table, curve, first, last);
        // Between exact knots a bent curve lies on one side of the chord, so moving the chord by
        // half its largest distance can halve the error. Neighbouring segments share knots and the
        // values are rounded, hence 0.7 and not 0.5.
        EXPECT_LE(checked, 0.7L * ExactKnotError(table, curve, first, last));
        // Has to run before the next check, which reads table_bytes from the report this call
        // leaves in Out().
        EXPECT_NEAR(ReportedError(sized), checked, 1e-6L);
        // Two bytes for each temperature and none for codes, since a knot's code follows from its
        // position.
        EXPECT_EQ(Values(Out()).at("table_bytes"), std::to_string(2 * table.Temperatures.Size()));
    }
    // A target takes the largest shift that meets it.
    ASSERT_EQ(Cli("report " + arguments + " --max-error 0.03"), 0) << Err();
    // Pins the whole of standard error: the size chosen and nothing else. The next check shows
    // that shift 5 misses the same target.
    EXPECT_EQ(Err(), "index-shift: 4\n");
    EXPECT_GT(ReportedError(arguments + " --index-shift 5"), 0.03L);
}

TEST_F(CliShape, EveryShapeReportsTheSameKeys) {
    ASSERT_EQ(Cli(std::string("report ") + kReadme + " --bits 10 --step 5"), 0) << Err();
    // The uniform report's keys, in printed order, are the reference for the other shapes.
    const std::vector<std::string> names = Names(Out());
    // Needed before end() - 2 is formed, which would point before the start of a shorter list.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
              (std::vector<std::string>{"shape", "table_bytes"}));
    // The knots of shift 6 from the multiple of 64 at or below the first code in range to
    // the one at or above the last.
    const auto [first, last] = CodesInRange(ReadmeCurve(10), 1023, -40, 125);
    // Rounds the last code up and the first down to multiples of 64. For codes 130..900 this would
    // give 963 / 64 - 130 / 64 + 1 = 15 - 2 + 1 = 14 knots, from 128 to 960.
    const long knots = (last + 63) / 64 - first / 64 + 1;
    // The sizes come from the layouts: the sweep of 165 degrees in steps of 5 has 33 steps and so
    // 34 rows, 20 breakpoints take a code and a temperature of two bytes each, and an indexed
    // table stores temperatures only.
    const struct {
        std::string options;
        std::string shape;
        std::string bytes;
    } rows[] = {{"--step 5", "uniform", "68"},  // 34 rows of two bytes
                {"--shape breakpoints --entries 20", "breakpoints", "80"},
                {"--shape indexed --index-shift 6", "indexed", std::to_string(2 * knots)}};
    for (const auto& row : rows) {
        ASSERT_EQ(Cli(std::string("report ") + kReadme + " --bits 10 " + row.options), 0) << Err();
        // Compares whole lists, so a missing, added or reordered key fails for any shape.
        EXPECT_EQ(Names(Out()), names) << Out();
        EXPECT_EQ(Values(Out()).at("shape"), row.shape);
        EXPECT_EQ(Values(Out()).at("table_bytes"), row.bytes);
    }
    // The budget's lines follow them, with the breakpoint table's own lookup.
    ASSERT_EQ(Cli(std::string("report ") + kReadme +
                  " --bits 10 --shape breakpoints --entries 20 --tolerance offset=1"),
              0)
        << Err();
    const std::vector<std::string> all = Names(Out());
    // Makes the index names.size() below valid: the budget has to add at least one line.
    ASSERT_GT(all.size(), names.size());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + names.size()), names);
    EXPECT_EQ(all[names.size()], "budget_worst_case");
    EXPECT_EQ(Values(Out()).at("budget_out_of_range_rows"), "0");
}

TEST_F(CliShape, TableListsTheEntries) {
    ASSERT_EQ(Cli(std::string("table ") + kReadme + " --bits 10 --shape breakpoints --entries 4"),
              0)
        << Err();
    const std::vector<std::string> lines = Split(Out(), '\n');
    // The heading and the four entries; the indexing below relies on this count.
    ASSERT_EQ(lines.size(), 5u) << Out();
    // The split is at the newline only, so the carriage return stays at the end of the line.
    EXPECT_EQ(lines[0], "\"Temp, C\",NADC Code\r");
    // The first and last codes in range: the table's ends.
    const auto [first, last] = CodesInRange(ReadmeCurve(10), 1023, -40, 125);
    // The entries run by rising code, so the first row is the hot end of the range and the last
    // the cold one. Only the code is looked for, which leaves the printed temperature open.
    EXPECT_NE(lines[1].find(std::to_string(first)), std::string::npos) << lines[1];
    EXPECT_NE(lines[4].find(std::to_string(last)), std::string::npos) << lines[4];
}

// Gives the range from 125 down to -40 and no --step, and expects each shape to find a size that
// meets the target. kReadme is not used because it carries the rising range.
TEST_F(CliShape, ADescendingRangeWithATargetNeedsNoStep) {
    for (const char* shape : {"uniform", "breakpoints", "indexed"}) {
        EXPECT_EQ(Cli(std::string("report --coefficients "
                                  "1.009249522e-3,2.378405444e-4,2.019202697e-7 --bits 10 "
                                  "--tmin=125 --tmax=-40 --max-error 0.3 --shape ") +
                      shape),
                  0)
            << shape << ": " << Err();
        EXPECT_LE(std::stold(Values(Out())["max_error"]), 0.3L) << shape;
    }
}

TEST_F(CliShape, TheProjectKeepsTheShape) {
    const std::string arguments =
        std::string(kReadme) + " --bits 10 --shape indexed --index-shift 3";
    ASSERT_EQ(Cli("table --raw " + arguments + " --save-project " + Quoted("p.quenlox")), 0)
        << Err();
    // Kept before the next run replaces it; the table made from the project file must match it
    // byte for byte.
    const std::string direct = Out();
    const std::string text = ReadBytes(Path("p.quenlox"));
    EXPECT_NE(text.find("shape = \"indexed\"\nindex_shift = 3\n"), std::string::npos) << text;
    ASSERT_EQ(Cli("table --raw --project " + Quoted("p.quenlox")), 0) << Err();
    EXPECT_EQ(Out(), direct);
    // A target error is kept as the target, not as the size it chose.
    ASSERT_EQ(
        Cli(std::string("report ") + kReadme +
            " --bits 10 --shape breakpoints --max-error 0.1 --save-project " + Quoted("t.quenlox")),
        0)
        << Err();
    // With only the target in the file, a later run has to work out the size again. A stored count
    // would fix it even after the characteristic was edited.
    const std::string target = ReadBytes(Path("t.quenlox"));
    EXPECT_NE(target.find("max_error = 0.1\n"), std::string::npos) << target;
    EXPECT_EQ(target.find("entries ="), std::string::npos) << target;
    // Entries beside the project's target replace it.
    ASSERT_EQ(Cli("report --entries 7 --project " + Quoted("t.quenlox")), 0) << Err();
    EXPECT_EQ(Values(Out()).at("rows"), "7");
    // An empty standard error shows that no size was searched for, since a target in force would
    // have announced the chosen entries there.
    EXPECT_EQ(Err(), "");

    // inputs names the shape's templates.
    ASSERT_EQ(Cli("inputs --project " + Quoted("p.quenlox")), 0) << Err();
    // The leading slash ties each match to the start of a file name, whatever directory is printed
    // before it.
    for (const char* name : {"/ctemplate-indexed.h", "/ctemplate-indexed.c",
                             "/asmtemplate-indexed.asm", "/asmtemplate-indexed.inc"})
        EXPECT_NE(Out().find(name), std::string::npos) << name << " missing from\n" << Out();
}

TEST_F(CliShape, GenerateWritesTheShapesTables) {
    // The second row leaves the size to the program, so its expected texts stop just before the
    // number; the first one knows its 16 entries and expects silence on standard error.
    const struct {
        std::string options;
        std::string chosen;  ///< standard error
        std::string shapeLine;
        std::string define;
    } rows[] = {
        {"--shape breakpoints --entries 16", "", "Shape:          breakpoints, 16 entries",
         "QUENLOX_SHAPE_BREAKPOINTS"},
        {"--shape indexed --max-error 0.5",
         "index-shift: ", "Shape:          indexed, index shift ", "QUENLOX_SHAPE_INDEXED"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        ASSERT_EQ(
            Cli(std::string("generate ") + kHotEnd + " " + row.options + " --out " + Quoted("T")),
            0)
            << Err();
        EXPECT_EQ(Err().substr(0, row.chosen.size()), row.chosen);
        // Fixes both the set of files and the order in which they are listed.
        EXPECT_EQ(Out(), Path("T.c") + "\n" + Path("T.h") + "\n" + Path("T.asm") + "\n" +
                             Path("T.inc") + "\n");
        const std::string header = ReadBytes(Path("T.h"));
        EXPECT_NE(header.find(row.shapeLine), std::string::npos) << header;
        // The header says its shape.
        const std::size_t shape = header.find("#define ResistanceLookupTable_SHAPE ");
        ASSERT_NE(shape, std::string::npos) << header;
        // Cuts the definition down to its own line, so that the next check cannot match the name
        // of a shape elsewhere in the header.
        const std::string line = header.substr(shape, header.find('\n', shape) - shape);
        EXPECT_TRUE(line.ends_with(" " + row.define)) << line;
        EXPECT_TRUE(fs::exists(Path("T.asm")));
        EXPECT_TRUE(fs::exists(Path("T.inc")));
    }
}

TEST_F(CliShape, TheUniformTableAStepDoesNotDivide) {
    // The coarsest resolution inside -40..125 is at 125 (1.1720 per count); the row at 126
    // beyond it (1.2055) does not count.
    ASSERT_EQ(Cli("report --beta 10K,25,3950 --formula pullup-divider --param R_PULLUP=10K "
                  "--bits 10 --tmin=-40 --tmax=125 --step 2"),
              0)
        << Err();
    const long double perCount = std::stold(Values(Out()).at("max_degrees_per_count"));
    // Independently: the divider's code 1024 · R / (R + 10K) on the beta curve at 125 °C.
    const auto code = [](long double t) {
        // The beta equation with temperatures in kelvin: at 25 degrees the exponent is 0 and the
        // resistance 10000, which puts the code at 512.
        const long double r = 10000 * std::exp(3950 * (1 / (t + 273.15L) - 1 / 298.15L));
        return 1024 * r / (r + 10000);
    };
    // Divides 0.002 degrees by the change of the code across the same small interval around 125,
    // which gives degrees per count there. The absolute value is needed because the code falls as
    // the temperature rises.
    EXPECT_NEAR(perCount, 0.002L / std::fabs(code(124.999L) - code(125.001L)), 1e-4L);
    // The tolerance is far smaller than the distance to 1.2055, so a report that counted the row
    // at 126 would fail.
    EXPECT_NEAR(perCount, 1.1720L, 1e-4L);

    // The texts state the last entry's temperature; a step that divides the range keeps
    // the maximum as given.
    const struct {
        const char* step;
        // The first row at or beyond 125, counted from -40. For step 2 it takes 83 steps, to 126;
        // for step 50 it takes 4, to 160; step 5 lands on 125 after 33.
        const char* last;
    } rows[] = {{"2", "126"}, {"50", "160"}, {"5", "125"}};
    for (const auto& row : rows) {
        ASSERT_EQ(Cli(std::string("generate ") + kReadme + " --bits 10 --step " + row.step +
                      " --out " + Quoted("T")),
                  0)
            << Err();
        const std::string header = ReadBytes(Path("T.h"));
        EXPECT_NE(header.find(std::string("from -40 to ") + row.last + " in steps of " + row.step),
                  std::string::npos)
            << header;
        // The brackets make the match cover the whole number, so a longer one that starts with the
        // same digits does not pass.
        EXPECT_NE(header.find(std::string("_TEMP_MAX  (") + row.last + ")"), std::string::npos)
            << header;
        EXPECT_NE(ReadBytes(Path("T.c")).find(std::string("from -40 to ") + row.last),
                  std::string::npos);
    }
}

}  // namespace
