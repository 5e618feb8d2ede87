// quenlox-cli report and --max-error as whole processes: the report's lines for the
// 10 kOhm NTC against figures computed independently, warnings of a formula that peaks, of
// clamped rows and of a table-form sweep beyond its data, the per-row table, the step
// chosen for a target error (options and project file) and the failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CliFixture.h"
#include "Text.h"

namespace {

namespace fs = std::filesystem;

// Runs report, table and generate as a user would and compares the figures with values worked out
// here. Fields splits a report into ordered pairs, and Names and Values build on it: one to check
// which lines appear and in what order, the other to look up single figures. Resistance gives the
// thermistor's value without the tool, and the divider codes follow from it. Most of the tests
// share this sweep of -40 to 125 degrees at 10 bits, so the row counts and error limits below
// depend on it.
constexpr const char* kNtc =
    "--coefficients 1.009249522e-3,2.378405444e-4,2.019202697e-7 --bits 10 --tmin -40 --tmax 125";
const std::string kMeasured = "--measured '" QUENLOX_TEST_DATA_DIR "/ntcle100e3103.csv'";

using quenlox::testing::ReadBytes;

using quenlox::testing::Split;

/// The report's lines as (name, value) pairs, in order.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const std::string& line : Split(text, '\n')) {
        // Only the first ": " splits a line, so a value may contain more of them. A line without
        // one becomes a name with the value "<no colon>", which makes it show up in the
        // comparisons instead of being dropped.
        const std::size_t colon = line.find(": ");
        fields.emplace_back(line.substr(0, colon),
                            colon == std::string::npos ? "<no colon>" : line.substr(colon + 2));
    }
    return fields;
}

std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<std::string> names;
    for (const auto& field : fields) names.push_back(field.first);
    return names;
}

// Order is lost here and a repeated name keeps its last value. Looking up a missing name with []
// yields an empty string, which std::stold rejects with an exception, so an absent figure still
// fails the test.
std::map<std::string, std::string> Values(const std::string& text) {
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : Fields(text)) values[name] = value;
    return values;
}

/// The NTC's resistance at t °C: Steinhart-Hart solved for ln R by Cardano's formula.
long double Resistance(long double celsius) {
    // With L = ln R the equation is L^3 + (b/c) L + x = 0, where x = (a - 1/T)/c and T is in
    // kelvin. As b/c is positive, the root below is of a positive number and there is one real
    // solution.
    const long double a = 1.009249522e-3L, b = 2.378405444e-4L, c = 2.019202697e-7L;
    const long double x = (a - 1 / (celsius + 273.15L)) / c;
    const long double y = std::sqrt(std::pow(b / (3 * c), 3) + x * x / 4);
    return std::exp(std::cbrt(y - x / 2) - std::cbrt(y + x / 2));
}

// The lines of a report without warnings, in printed order. Warning lines are inserted and not
// appended: non_monotonic_rows follows repeated_codes, and extrapolated_below and
// extrapolated_above follow extrapolated.
const std::vector<std::string> kPlainNames = {"rows",
                                              "codes",
                                              "max_error",
                                              "max_error_at",
                                              "rms_error",
                                              "max_error_centi",
                                              "max_degrees_per_count",
                                              "clamped_rows",
                                              "monotonic",
                                              "repeated_codes",
                                              "extrapolated",
                                              "shape",
                                              "table_bytes"};

class CliReport : public quenlox::testing::TCliTest {
  protected:
    CliReport() : TCliTest("quenlox-cli-report-") {}
};

TEST_F(CliReport, NtcLinesAgreeWithTheIndependentFigures) {
    struct TRow {
        const char* step;
        const char* rows;
        long double maxError;  ///< from a separate high-precision check
        long double tolerance;
    };
    // Step 1 gives 165 + 1 = 166 rows. Step 10 does not divide 165, so the table runs on to 130 to
    // cover 125: 17 rows up to 120 and one more make 18. The number of codes stays at 913 because
    // it does not depend on the step.
    for (const TRow& row : {TRow{"1", "166", 0.309L, 0.002L}, TRow{"10", "18", 0.55L, 0.005L}}) {
        ASSERT_EQ(Cli(std::string("report ") + kNtc + " --step " + row.step), 0) << Err();
        EXPECT_EQ(Err(), "");
        const auto fields = Fields(Out());
        EXPECT_EQ(Names(fields), kPlainNames) << Out();
        auto values = Values(Out());
        EXPECT_EQ(values["rows"], row.rows);
        EXPECT_EQ(values["codes"], "913");
        EXPECT_NEAR(std::stold(values["max_error"]), row.maxError, row.tolerance) << row.step;
        // %.17g: the figure reads back exactly, with all its digits.
        EXPECT_GE(values["max_error"].size(), 17u) << values["max_error"];
        const long double at = std::stold(values["max_error_at"]);
        EXPECT_TRUE(at >= -40 && at <= 125) << at;
        EXPECT_GT(std::stold(values["rms_error"]), 0);
        // The root mean square must lie strictly below the maximum, as the errors are not all
        // equal.
        EXPECT_LT(std::stold(values["rms_error"]), std::stold(values["max_error"]));
        EXPECT_NEAR(std::stold(values["max_error_centi"]), row.maxError, 2 * row.tolerance);
        // The coarsest resolution is at the cold end: the code's slope there, computed here.
        const auto code = [](long double t) {
            const long double r = Resistance(t);
            return 1023 * r / (r + 5000);
        };
        // A central difference over 0.002 degrees around -40 gives degrees per count. In the cold
        // the resistance is far above the 5000 ohms of the divider, so the code flattens out near
        // 1023 and one count spans the most degrees.
        const long double perCount = 0.002L / std::fabs(code(-39.999L) - code(-40.001L));
        EXPECT_NEAR(std::stold(values["max_degrees_per_count"]), perCount, 1e-4L);
        EXPECT_EQ(values["clamped_rows"], "0");
        EXPECT_EQ(values["monotonic"], "yes");
        EXPECT_EQ(values["extrapolated"], "no");
    }
}

TEST_F(CliReport, WarningLines) {
    // The code rises from 440 at -20 to 600 at 20, then falls to 240 at 80. The fall is the longer
    // part and sets the table's direction, so with step 5 the rows 0 to 8, from -20 to 20, are
    // reported as turning against it.
    Write("peak.f", "NADC = 600 - (Tk - 20) * (Tk - 20) / 10\n");
    Write("double.f", "R1 = 5000\nK = Rt/(Rt + R1)\nNADC = 2 * NADCMax * K\n");
    // Rows of -40..125 by 5 whose doubled divider code lies above NADCMax.
    int clamped = 0;
    // The doubled divider 2 * 1023 * Rt / (Rt + 5000) exceeds 1023 exactly when Rt is above 5000,
    // so comparing the resistance is enough. This holds for the rows from -40 to 40, which makes
    // 17.
    for (int t = -40; t <= 125; t += 5) clamped += Resistance(t) > 5000 ? 1 : 0;
    struct TRow {
        std::string arguments;
        std::vector<std::pair<std::string, std::string>> expected;  ///< lines that must be there
        // The full list of line names in order; left empty, the names are not checked for that
        // row.
        std::vector<std::string> names;
    };
    // Clamped rows share one code, so n of them count as n - 1 repeats: 17 clamped rows give 16.
    // The measured data spans -40 to 100, so a sweep from -50 to 110 goes 10 degrees beyond it at
    // each end, while one from -40 to 100 stays inside and gives no extra lines.
    const TRow rows[] = {
        {"--coefficients 1.009249522e-3,2.378405444e-4,2.019202697e-7 --bits 10 --tmin -20 "
         "--tmax 80 --step 5 --formula " +
             Quoted("peak.f"),
         {{"codes", "0"},
          {"max_error", "none"},
          {"max_error_at", "none"},
          {"rms_error", "none"},
          {"monotonic", "no"},
          {"non_monotonic_rows", "0 1 2 3 4 5 6 7 8"}},
         {"rows", "codes", "max_error", "max_error_at", "rms_error", "max_error_centi",
          "max_degrees_per_count", "clamped_rows", "monotonic", "repeated_codes",
          "non_monotonic_rows", "extrapolated", "shape", "table_bytes"}},
        // 41 rows turn against the table's direction: the first 20 are listed.
        {"--coefficients 1.009249522e-3,2.378405444e-4,2.019202697e-7 --bits 10 --tmin -20 "
         "--tmax 80 --step 1 --formula " +
             Quoted("peak.f"),
         {{"monotonic", "no"},
          {"non_monotonic_rows", "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 ..."}},
         {}},
        // The clamped rows repeat the code NADCMax: repeats, not a turn.
        {std::string(kNtc) + " --step 5 --formula " + Quoted("double.f"),
         {{"clamped_rows", std::to_string(clamped)},
          {"monotonic", "yes"},
          {"repeated_codes", std::to_string(clamped - 1)}},
         {}},
        {kMeasured + " --bits 10 --tmin -50 --tmax 110 --step 5",
         {{"extrapolated", "yes"}, {"extrapolated_below", "10"}, {"extrapolated_above", "10"}},
         {"rows", "codes", "max_error", "max_error_at", "rms_error", "max_error_centi",
          "max_degrees_per_count", "clamped_rows", "monotonic", "repeated_codes", "extrapolated",
          "extrapolated_below", "extrapolated_above", "shape", "table_bytes"}},
        {kMeasured + " --bits 10 --tmin -40 --tmax 100 --step 5",
         {{"extrapolated", "no"}},
         kPlainNames},
    };
    // With no clamped rows or just one, the expected repeat count would be meaningless, so the
    // sweep must clamp several before the rows are tried.
    ASSERT_GT(clamped, 5);
    for (const TRow& row : rows) {
        ASSERT_EQ(Cli("report " + row.arguments), 0) << row.arguments << ": " << Err();
        const auto fields = Fields(Out());
        for (const auto& line : row.expected)
            EXPECT_NE(std::find(fields.begin(), fields.end(), line), fields.end())
                << line.first << ": " << line.second << " missing from\n"
                << Out();
        if (!row.names.empty()) {
            EXPECT_EQ(Names(fields), row.names) << Out();
        }
    }
}

TEST_F(CliReport, CsvHoldsOneLinePerRow) {
    ASSERT_EQ(Cli(std::string("report ") + kNtc + " --step 10 --csv " + Quoted("rows.csv")), 0)
        << Err();
    const std::string text = ReadBytes(Path("rows.csv"));
    const std::vector<std::string> lines = Split(text, '\n');
    // One header and 18 rows. Lines end in CR LF and are split at the LF, which is why a CR
    // remains at the end of each and is cut off before the cells are read.
    ASSERT_EQ(lines.size(), 19u) << text;
    EXPECT_EQ(lines[0], "temperature,code,stored_code,degrees_per_count,max_error\r");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ASSERT_FALSE(lines[i].empty());
        EXPECT_EQ(lines[i].back(), '\r');
        // The last row has no code after it, so no error of its own.
        const std::string line = lines[i].substr(0, lines[i].size() - 1);
        ASSERT_EQ(std::count(line.begin(), line.end(), ','), 4) << lines[i];
        const std::vector<std::string> cells = Split(line, ',');
        // The last row ends in a comma with nothing behind it. Split gives no cell for that empty
        // end, so the commas are counted separately above to show that the column is still there.
        EXPECT_EQ(cells.size(), i + 1 < lines.size() ? 5u : 4u) << lines[i];
        const long double t = -40 + 10.0L * static_cast<long double>(i - 1);
        // Exact comparison works because the temperatures are whole numbers. The last one is -40 +
        // 10 * 17 = 130, past the requested 125.
        EXPECT_EQ(std::stold(cells[0]), t) << lines[i];
        const long double r = Resistance(std::stold(cells[0]));
        EXPECT_NEAR(std::stold(cells[1]), 1023 * r / (r + 5000), 1e-6L) << lines[i];
        EXPECT_EQ(std::stol(cells[2]), std::lrint(std::stold(cells[1]))) << lines[i];
        EXPECT_GT(std::stold(cells[3]), 0);
    }
    // The error of a row covers the codes up to the next one: the largest is the report's.
    long double largest = 0;
    // Stops before the last row, which has no fifth cell to index.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        largest = std::max(largest, std::stold(Split(lines[i], ',')[4]));
    // Exact equality is intended: both figures are printed with enough digits to read back
    // unchanged. Out() still holds the report of the run that wrote the CSV.
    EXPECT_EQ(largest, std::stold(Values(Out())["max_error"]));
}

TEST_F(CliReport, MaxErrorChoosesTheStep) {
    struct TRow {
        std::string command;  ///< with its options besides the NTC
        std::string target;
        std::string step;
        std::string rows;
    };
    // The widest step that meets the target is taken: step 10 has an error near 0.55, which is
    // enough for 0.6 but not for 0.3. A target also wins over --step, as the second row shows.
    // Step 5 gives 165 / 5 + 1 = 34 rows. A finer step is not always better, since step 1 has an
    // error near 0.309 and would miss 0.3.
    const TRow rows[] = {
        {"report", "0.6", "10", "18"},
        {"report --step 1", "0.3", "5", "34"},
        {"table --raw", "0.6", "10", "18"},
        {"generate --out " + Quoted("Table"), "0.3", "5", "34"},
    };
    for (const TRow& row : rows) {
        // Without a space find returns npos, and substr then keeps the whole string, so a bare
        // "report" works too.
        const std::string command = row.command.substr(0, row.command.find(' '));
        ASSERT_EQ(Cli(row.command + " " + kNtc + " --max-error " + row.target), 0)
            << row.command << ": " << Err();
        // The chosen step is announced on the error stream even on success, which leaves the
        // standard output to the report or table alone.
        EXPECT_EQ(Err(), "step: " + row.step + "\n") << row.command;
        if (command == "report") {
            EXPECT_EQ(Values(Out())["rows"], row.rows);
        } else if (command == "table") {
            EXPECT_EQ(std::to_string(Split(Out(), '\n').size()), row.rows);
        } else {
            const std::string header = ReadBytes(Path("Table.h"));
            const std::size_t size = header.find("_SIZE ");
            ASSERT_NE(size, std::string::npos) << header;
            // The offset of 5 lands on the space after _SIZE. std::stoi skips it and stops at the
            // first character that is not a digit.
            EXPECT_EQ(std::to_string(std::stoi(header.substr(size + 5))), row.rows);
        }
    }
}

TEST_F(CliReport, MaxErrorFailsClearly) {
    struct Row {
        std::string target;
        std::string message;
        /// The error the message ends with, when it does.
        long double limit = 0;
    };
    const Row rows[] = {
        // The best step of the ladder, not the finest (0.354856 at 0.01).
        {"0.2", "No step from 10 to 0.01 reaches the target error of 0.2: the best is ",
         0.213748809141578L},
        {"0", "The target error must be a positive number of degrees, not 0\n"},
        {"abc", "'abc' is not a valid floating point value\n"},
    };
    for (const Row& row : rows)
        for (const std::string& command :
             {std::string("report"), std::string("table"), "generate --out " + Quoted("T")}) {
            EXPECT_EQ(Cli(command + " " + kNtc + " --max-error " + row.target), 1) << command;
            if (row.limit > 0) {
                ASSERT_EQ(Err().substr(0, row.message.size()), row.message) << command;
                EXPECT_EQ(Err().back(), '\n') << command;
                // std::stold reads the number after the fixed beginning and ignores the rest of
                // the sentence, which is checked on its own below. The figure is compared with a
                // tolerance, not as text.
                EXPECT_NEAR(std::stold(Err().substr(row.message.size())), row.limit, 1e-9L)
                    << command;
                EXPECT_NE(Err().find(", with the step 2.5; a breakpoint table (--shape "
                                     "breakpoints)"),
                          std::string::npos)
                    << Err();
            } else {
                EXPECT_EQ(Err(), row.message) << command;
            }
            EXPECT_EQ(Out(), "") << command;
        }
    // All the generate runs above were given T as output, so a single check at the end shows that
    // none of them wrote a source file before failing.
    EXPECT_FALSE(fs::exists(Path("T.c")));
}

TEST_F(CliReport, ProjectMaxErrorAndTheOptionsBesideIt) {
    Write("ntc.quenlox",
          "format = 1\n[characteristic]\n"
          "coefficients = [1.009249522e-3, 2.378405444e-4, 2.019202697e-7]\n"
          "[adc]\nbits = 10\n[sweep]\nmin = -40\nmax = 125\nstep = 1\nmax_error = 0.6\n");
    struct TRow {
        std::string beside;
        std::string err;
        std::string rows;
    };
    // The target in the project overrules its own step of 1. A --step on the command line sets
    // that target aside, giving 165 / 2.5 + 1 = 67 rows and no step message. When both options are
    // given, --max-error decides again and picks 5.
    const TRow rows[] = {
        {"", "step: 10\n", "18"},
        {"--step 2.5", "", "67"},
        {"--step 2.5 --max-error 0.3", "step: 5\n", "34"},
    };
    for (const TRow& row : rows) {
        ASSERT_EQ(Cli("report --project " + Quoted("ntc.quenlox") + " " + row.beside), 0)
            << row.beside << ": " << Err();
        EXPECT_EQ(Err(), row.err) << row.beside;
        EXPECT_EQ(Values(Out())["rows"], row.rows) << row.beside;
    }
    // The project written with the inputs in effect keeps the target.
    ASSERT_EQ(Cli("report --project " + Quoted("ntc.quenlox") + " --save-project " +
                  Quoted("saved.quenlox")),
              0)
        << Err();
    // The saved file keeps step = 1 and the target, not the step of 10 that was chosen, so a later
    // run chooses anew from its own inputs.
    EXPECT_NE(ReadBytes(Path("saved.quenlox")).find("step = 1\nmax_error = 0.6\n"),
              std::string::npos)
        << ReadBytes(Path("saved.quenlox"));
}

}  // namespace
