// The error budget on the command line as whole processes: report's budget lines after its
// own, the per-row columns, --max-budget failing a run before anything is written (option
// and project file), --choose, and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "Text.h"

namespace {

namespace fs = std::filesystem;

using quenlox::testing::ReadBytes;
using quenlox::testing::Split;

/// The README's part: a 10 kOhm B3435 NTC on the shipped pull-up (4.7 kOhm, declared ±1 %), a
/// 10-bit ADC, -40 to 125 C.
constexpr const char* kPart =
    "--beta 10K,25,3435 --formula pullup-divider --bits 10 --tmin=-40 --tmax 125 --step 1";

// The part of each line before its first colon, in the order of the lines, so that a test can
// compare the order too; a line without a colon is kept whole.
std::vector<std::string> Names(const std::string& text) {
    std::vector<std::string> names;
    for (const std::string& line : Split(text, '\n'))
        names.push_back(line.substr(0, line.find(':')));
    return names;
}

// Expects ": " in every line and cuts there, so "budget_rss_at: 80" gives "80". Looking up a name
// that was not printed with [] yields an empty string.
std::map<std::string, std::string> Values(const std::string& text) {
    std::map<std::string, std::string> values;
    for (const std::string& line : Split(text, '\n'))
        values[line.substr(0, line.find(": "))] = line.substr(line.find(": ") + 2);
    return values;
}

class CliBudget : public quenlox::testing::TCliTest {
  protected:
    CliBudget() : TCliTest("quenlox-cli-budget-") {}
};

// The tolerances are passed in the reverse of the order in which their lines must appear, so the
// output cannot just follow the command line. R_PULLUP, the quantisation and the lookup get lines
// without being asked for.
TEST_F(CliBudget, ReportAppendsTheBudgetInItsFixedOrder) {
    ASSERT_EQ(Cli(std::string("report ") + kPart), 0) << Err();
    const std::string plain = Out();
    EXPECT_EQ(plain.find("budget"), std::string::npos) << plain;

    ASSERT_EQ(Cli(std::string("report ") + kPart +
                  " --tolerance dissipation=1.5 --tolerance inl=1 --tolerance gain=0.5% "
                  "--tolerance offset=2 --tolerance b=1% --tolerance r0=1%"),
              0)
        << Err();
    const std::string out = Out();
    // The budget must follow the plain report without changing a byte of it; the cut at
    // plain.size() below relies on this.
    ASSERT_EQ(out.substr(0, plain.size()), plain);
    EXPECT_EQ(Names(out.substr(plain.size())),
              (std::vector<std::string>{"budget_worst_case", "budget_worst_case_at", "budget_rss",
                                        "budget_rss_at", "budget_out_of_range_rows", "budget_r0",
                                        "budget_b", "budget_param_R_PULLUP", "budget_offset",
                                        "budget_gain", "budget_inl", "budget_self_heating",
                                        "budget_quantisation", "budget_lookup"}));
    std::map<std::string, std::string> values = Values(out);
    EXPECT_EQ(values["budget_out_of_range_rows"], "0");
    const long double worst = std::stold(values["budget_worst_case"]);
    // Each single source, and the RSS, must be above zero and below the worst case. The lines
    // ending in "_at" hold temperatures and the row count is no error, so they are left out.
    for (const auto& [name, value] : values)
        if (name.starts_with("budget_") && !name.ends_with("_at") && name != "budget_worst_case" &&
            name != "budget_out_of_range_rows") {
            EXPECT_LT(std::stold(value), worst) << name;
            EXPECT_GT(std::stold(value), 0) << name;
        }
    // Numbers carry 17 significant digits, as the report's own.
    EXPECT_GE(values["budget_worst_case"].size(), 17u) << values["budget_worst_case"];
    // t0 has no line, and a budget limit alone asks for the budget too.
    ASSERT_EQ(Cli(std::string("report ") + kPart + " --tolerance t0=30 --max-budget 100"), 0)
        << Err();
    // With neither r0 nor b given a tolerance, just the declared R_PULLUP and the two sources that
    // need no option remain.
    EXPECT_EQ(Names(Out().substr(plain.size())),
              (std::vector<std::string>{"budget_worst_case", "budget_worst_case_at", "budget_rss",
                                        "budget_rss_at", "budget_out_of_range_rows",
                                        "budget_param_R_PULLUP", "budget_quantisation",
                                        "budget_lookup"}));
}

// The zero tolerance overrides the one R_PULLUP declares, and a source without a tolerance gets no
// column, which leaves the gain, the quantisation and the lookup.
TEST_F(CliBudget, TheCsvGainsTheBudgetsColumns) {
    // A gain of 2 % takes the coldest rows' codes past the full scale: no reading there.
    ASSERT_EQ(Cli(std::string("report ") + kPart +
                  " --tolerance gain=2% --tolerance R_PULLUP=0 --csv " + Quoted("rows.csv")),
              0)
        << Err();
    const std::vector<std::string> lines = Split(ReadBytes(Path("rows.csv")), '\n');
    // -40 to 125 in steps of 1 is 166 rows, plus the header; Split() gives no empty piece after
    // the last line break.
    ASSERT_EQ(lines.size(), 167u);
    // The file's lines end in CR LF, so splitting at LF leaves the CR: it is part of the expected
    // header here and is cut off the rows below.
    EXPECT_EQ(lines[0],
              "temperature,code,stored_code,degrees_per_count,max_error,budget_worst_case,"
              "budget_rss,budget_gain,budget_quantisation,budget_lookup\r");
    const int outOfRange = std::stoi(Values(Out())["budget_out_of_range_rows"]);
    // Without at least one such row the branch for empty cells would go untested.
    ASSERT_GT(outOfRange, 0);
    int empty = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = Split(lines[i].substr(0, lines[i].size() - 1), ',');
        // Cells 5 and 6 are the worst case and the RSS, 7 the gain, 8 the quantisation and 9 the
        // lookup. A row without a reading still has all ten, with the gain and the worst case
        // empty.
        ASSERT_EQ(cells.size(), 10u) << lines[i];
        if (cells[7].empty()) {
            ++empty;
            EXPECT_EQ(cells[5], "") << lines[i];
        } else {
            // The worst case is the sum of the sources' sizes. The gain's error may be negative,
            // hence std::abs: -0.5, 0.05 and 0.1 give 0.65.
            EXPECT_NEAR(
                std::stold(cells[5]),
                std::abs(std::stold(cells[7])) + std::stold(cells[8]) + std::stold(cells[9]), 1e-12)
                << lines[i];
        }
    }
    // The rows left empty in the file must be as many as the report's own count.
    EXPECT_EQ(empty, outOfRange);
}

TEST_F(CliBudget, AShapedTablesRowsCarryTheBudgetAtTheirOwnTemperatures) {
    // A breakpoint table's entries lie between the budget's whole degrees. The thermistor's
    // error and the quantisation depend on the temperature alone, so a uniform table in
    // hundredths gives them at each entry.
    const std::string part = "--beta 10K,25,3950 --bits 10 --tmin=-20 --tmax 80 --tolerance r0=1%";
    ASSERT_EQ(Cli("report " + part + " --step 0.01 --csv " + Quoted("fine.csv")), 0) << Err();
    // Keyed by whole hundredths of a degree, so 25.37 is found under 2537 and no lookup depends on
    // two floating point numbers being equal.
    std::map<long long, std::vector<std::string>> fine;
    for (const std::string& line : Split(ReadBytes(Path("fine.csv")), '\n'))
        if (!line.starts_with("temperature")) {
            const std::vector<std::string> cells = Split(line.substr(0, line.size() - 1), ',');
            fine[std::llround(std::stold(cells[0]) * 100)] = cells;
        }
    ASSERT_EQ(
        Cli("report " + part + " --shape breakpoints --entries 8 --csv " + Quoted("rows.csv")), 0)
        << Err();
    // The worst case lies at the hot end of the range, which a breakpoint table must report as its
    // own temperature.
    EXPECT_EQ(Values(Out())["budget_worst_case_at"], "80");
    const std::vector<std::string> lines = Split(ReadBytes(Path("rows.csv")), '\n');
    // Eight entries and the header.
    ASSERT_EQ(lines.size(), 9u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> cells = Split(lines[i].substr(0, lines[i].size() - 1), ',');
        ASSERT_EQ(cells.size(), 10u);
        const auto same = fine.find(std::llround(std::stold(cells[0]) * 100));
        ASSERT_NE(same, fine.end());
        // Rounding to the key would also match a temperature up to half a hundredth away; this
        // makes sure that both rows are for the same one.
        ASSERT_NEAR(std::stold(same->second[0]), std::stold(cells[0]), 1e-9);
        // r0 is the single tolerance given, so cell 7 is its error and cell 8 the quantisation.
        // Cell 9, the lookup, depends on the table's shape and is not compared with the fine
        // table; it enters the sum below.
        EXPECT_NEAR(std::stold(cells[7]), std::stold(same->second[7]), 1e-9);
        EXPECT_NEAR(std::stold(cells[8]), std::stold(same->second[8]), 1e-9);
        EXPECT_NEAR(std::stold(cells[5]),
                    std::abs(std::stold(cells[7])) + std::stold(cells[8]) + std::stold(cells[9]),
                    1e-12);
    }
}

TEST_F(CliBudget, ABudgetLimitFailsTheRunBeforeAnythingIsWritten) {
    const std::string tolerances = " --tolerance r0=1% --tolerance b=1% --tolerance offset=2";
    // A run without a limit supplies the worst case and its temperature, which the refusals must
    // then quote.
    ASSERT_EQ(Cli(std::string("report ") + kPart + tolerances), 0) << Err();
    const std::string worst = Values(Out())["budget_worst_case"];
    const std::string at = Values(Out())["budget_worst_case_at"];
    const std::vector<std::string> commands = {"generate --out " + Quoted("T"), "table",
                                               "report --csv " + Quoted("rows.csv")};
    // The refused runs come before the passing ones: all use the same file names, so a file left
    // by a passing run would hide whether a refused one wrote it.
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Cli(command + " " + kPart + tolerances + " --max-budget 3.5 --save-project " +
                      Quoted("saved.quenlox")),
                  1);
        EXPECT_EQ(Out(), "");
        // Only the first six characters are compared, so the message may print fewer digits than
        // the report's 17.
        EXPECT_TRUE(Err().starts_with("The error budget is exceeded: the worst case is " +
                                      worst.substr(0, 6)))
            << Err();
        EXPECT_NE(Err().find(" at " + at +
                             ", above the limit of 3.5; the largest source there "
                             "is "),
                  std::string::npos)
            << Err();
        EXPECT_FALSE(fs::exists(Path("T.c")));
        EXPECT_FALSE(fs::exists(Path("rows.csv")));
        EXPECT_FALSE(fs::exists(Path("saved.quenlox")));
    }
    // The worst case itself passes.
    for (const std::string& command : commands)
        EXPECT_EQ(Cli(command + " " + kPart + tolerances + " --max-budget " + worst), 0)
            << command << ": " << Err();
    // The same command that wrote nothing under the limit of 3.5 has now written its file, so the
    // checks above looked for the right name.
    EXPECT_TRUE(fs::exists(Path("T.c")));
    ASSERT_EQ(Cli("table " + std::string(kPart) + tolerances + " --max-budget 4 --save-project " +
                  Quoted("saved.quenlox")),
              0)
        << Err();
    EXPECT_NE(ReadBytes(Path("saved.quenlox")).find("\nmax_budget = 4\n"), std::string::npos);

    // The same part, range and tolerances as on the command line, with the limit kept in the
    // [tolerance] section.
    Write("part.quenlox",
          "format = 1\n[characteristic]\nform = \"beta\"\nbeta = { r0 = 10000, t0 = 25, b = 3435 "
          "}\n[formula]\npreset = \"pullup-divider\"\n[adc]\nbits = 10\n[sweep]\nmin = -40\n"
          "max = 125\nstep = 1\n[tolerance]\nr0 = \"1%\"\nb = \"1%\"\noffset = 2\n"
          "max_budget = 3.5\n");
    EXPECT_EQ(Cli("generate --project " + Quoted("part.quenlox") + " --out " + Quoted("P")), 1);
    EXPECT_TRUE(Err().starts_with("The error budget is exceeded")) << Err();
    EXPECT_FALSE(fs::exists(Path("P.c")));
    // The option takes precedence over the project file: 4 replaces its 3.5, and the run passes.
    EXPECT_EQ(Cli("generate --project " + Quoted("part.quenlox") + " --out " + Quoted("P") +
                  " --max-budget 4"),
              0)
        << Err();
    EXPECT_TRUE(fs::exists(Path("P.c")));
}

TEST_F(CliBudget, ChooseUsesTheStandardValueThatReadsBest) {
    const std::string tolerances = " --tolerance r0=1% --tolerance b=1% --tolerance offset=2";
    ASSERT_EQ(Cli(std::string("report ") + kPart + tolerances + " --choose R_PULLUP=E96"), 0)
        << Err();
    // Kept because Out() will hold the next run's text.
    const std::string chosen = Out();
    ASSERT_TRUE(Err().starts_with("R_PULLUP: ")) << Err();
    // Cuts the 10 characters of "R_PULLUP: " and the final line break: of the 16 characters in
    // "R_PULLUP: 4.99k\n", the 5 from position 10 remain.
    const std::string value = Err().substr(10, Err().size() - 11);
    ASSERT_EQ(Cli(std::string("report ") + kPart + tolerances + " --param R_PULLUP=" + value), 0)
        << Err();
    // Choosing a value must give the same report, byte for byte, as passing that value with
    // --param.
    EXPECT_EQ(Out(), chosen);
    ASSERT_EQ(Cli(std::string("report ") + kPart + tolerances), 0) << Err();
    // The chosen resistor must be strictly better than the formula's own value, under the same
    // tolerances.
    EXPECT_LT(std::stold(Values(chosen)["budget_worst_case"]),
              std::stold(Values(Out())["budget_worst_case"]));

    // Each option is paired with the whole of the error output it must cause, so an additional
    // line fails the test as well.
    const std::pair<std::string, std::string> refused[] = {
        {"--choose R_PULLUP=E6",
         "'R_PULLUP=E6' is not NAME=E12, NAME=E24, NAME=E48, NAME=E96 or "
         "NAME=E192\n"},
        {"--choose R_SERIES=E12",
         "Unknown parameter 'R_SERIES': the formula declares R_PULLUP, V_REF\n"},
        {"--tolerance r0", "'r0' is not NAME=VALUE\n"},
        {"--tolerance r0=1", "The tolerance r0 needs a percentage such as 1%, not '1'\n"},
        {"--tolerance class=A",
         "The tolerance class needs a platinum RTD (the Callendar-Van Dusen form)\n"},
        {"--max-budget hot", "'hot' is not a valid floating point value\n"},
    };
    for (const auto& [options, message] : refused) {
        EXPECT_EQ(Cli(std::string("report ") + kPart + " " + options), 1) << options;
        EXPECT_EQ(Err(), message) << options;
        EXPECT_EQ(Out(), "") << options;
    }

    // generate: --quiet keeps the choice's line back too, and the names are refused before
    // the search, which then prints nothing.
    const struct {
        // The options go at the end of a command that also has --choose. A search made before a
        // refusal would add its "R_PULLUP: " line, and the comparison with the whole of `err`
        // would then fail.
        std::string options;
        int status;
        std::string err;
    } generated[] = {
        {"--quiet", 0, ""},
        {"--identifier 1x", 1,
         "The identifier '1x' is not a C identifier: use letters, digits and _, not a digit "
         "first, and no C keyword\n"},
        {"--part-number '*/'", 1,
         "The part number \"*/\" contains a control character, /* or */, which cannot stand in a "
         "comment of the generated code\n"},
    };
    for (const auto& row : generated) {
        EXPECT_EQ(Cli(std::string("generate ") + kPart + " --choose R_PULLUP=E12 --out " +
                      Quoted("C") + " " + row.options),
                  row.status)
            << row.options;
        EXPECT_EQ(Err(), row.err) << row.options;
        EXPECT_EQ(Out(), "") << row.options;
    }
}

}  // namespace
