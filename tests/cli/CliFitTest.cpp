// quenlox-cli fit as a whole process: the coefficients, the fit report, and measured data
// the fit refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CliFixture.h"
#include "Text.h"

namespace {

namespace fs = std::filesystem;
using quenlox::testing::ReadBytes;

using quenlox::testing::Split;

// Runs fit as a child process on CSV files written to the fixture's folder, then checks the exit
// status and the text it printed. The expected residuals are worked out here from the printed
// coefficients, not taken from the program's own code.
class CliFit : public quenlox::testing::TCliTest {
  protected:
    CliFit() : TCliTest("quenlox-cli-fit-") {}

    // The tests count these entries: 5 for a plain fit, 36 for a fit of 29 pairs with --report.
    std::vector<std::string> OutLines() const { return Split(Out(), '\n'); }
};

/// The datasheet table's pairs, in the file's order.
std::vector<std::pair<double, double>> DatasheetPairs(const std::string& text) {
    std::vector<std::pair<double, double>> pairs;
    const std::vector<std::string> lines = Split(text, '\n');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], ',');
        // Passes over lines without exactly two fields, such as an empty last one.
        if (fields.size() == 2)
            pairs.emplace_back(std::stod(fields[0]), std::stod(fields[1]));
    }
    return pairs;
}

TEST_F(CliFit, ReportListsTheResidualsOfEveryPairInSortedOrder) {
    const std::string datasheet =
        ReadBytes(std::string(QUENLOX_TEST_DATA_DIR) + "/ntcle100e3103.csv");
    std::vector<std::pair<double, double>> pairs = DatasheetPairs(datasheet);
    // The number of report lines expected below rests on these 29 pairs, so a change to the data
    // file has to be followed here.
    ASSERT_EQ(pairs.size(), 29u);
    // The file gets its rows reversed: the report comes in the table's sorted order.
    std::string reversed = "T,R\n";
    // std::to_string keeps six decimals. The exact comparisons of temperature and resistance below
    // hold only while the table's values need no more than that.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        reversed += std::to_string(it->first) + "," + std::to_string(it->second) + "\n";
    Write("reversed.csv", reversed);

    ASSERT_EQ(Cli("fit --measured " + Quoted("reversed.csv") + " --report"), 0) << Err();
    const std::vector<std::string> lines = OutLines();
    // Five lines also printed without --report, then rms and max, then one line per pair. The
    // pairs therefore begin at index 7.
    ASSERT_EQ(lines.size(), 5u + 2 + 29);
    const long double A = std::stold(lines[0]), B = std::stold(lines[1]), C = std::stold(lines[2]);

    // Starting at -1 lets the first residual replace it even if that residual is 0. The strict
    // comparison below then keeps the earlier pair on a tie.
    long double sum = 0, worst = -1;
    double worstAt = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto [t, R] = pairs[i];
        const long double L = std::log(static_cast<long double>(R));
        // The Steinhart-Hart equation 1/T = A + B L + C L^3 with L = ln R, factored, gives
        // kelvins. The residual is fitted minus measured, so the fitted temperature in the third
        // field is t + residual.
        const long double residual = 1 / (A + L * (B + C * L * L)) - 273.15L - t;
        sum += residual * residual;
        if (std::fabs(residual) > worst) {
            worst = std::fabs(residual);
            worstAt = t;
        }
        const std::vector<std::string> fields = Split(lines[7 + i], ',');
        ASSERT_EQ(fields.size(), 4u) << lines[7 + i];
        EXPECT_EQ(std::stod(fields[0]), t);
        EXPECT_EQ(std::stod(fields[1]), R);
        EXPECT_NEAR(std::stod(fields[2]), t + residual, 1e-11) << lines[7 + i];
        EXPECT_NEAR(std::stod(fields[3]), residual, 1e-11) << lines[7 + i];
        EXPECT_EQ(fields[3].find(','), std::string::npos);
    }
    const std::vector<std::string> rms = Split(lines[5], ',');
    ASSERT_EQ(rms.size(), 2u);
    EXPECT_EQ(rms[0], "rms");
    // The mean is taken over all 29 pairs, with nothing subtracted for the three fitted
    // coefficients.
    EXPECT_NEAR(std::stod(rms[1]), std::sqrt(sum / pairs.size()), 1e-12);
    const std::vector<std::string> max = Split(lines[6], ',');
    ASSERT_EQ(max.size(), 3u);
    EXPECT_EQ(max[0], "max");
    // The max line gives the size of the residual without its sign, followed by the measured
    // temperature where it occurs.
    EXPECT_NEAR(std::stod(max[1]), worst, 1e-12);
    EXPECT_EQ(std::stod(max[2]), worstAt);

    // Without --report the output is just the first five lines, character for character.
    ASSERT_EQ(Cli("fit --measured " + Quoted("reversed.csv")), 0) << Err();
    EXPECT_EQ(OutLines(), std::vector<std::string>(lines.begin(), lines.begin() + 5));
}

TEST_F(CliFit, AByteOrderMarkIsSkipped) {
    const std::string table = "T,R\n0,32554\n25,10000\n50,3605\n75,1481\n";
    Write("plain.csv", table);
    // EF BB BF is the UTF-8 byte order mark. It stands directly before the title, and the fit must
    // print the same lines as for the plain file.
    Write("bom.csv", "\xEF\xBB\xBF" + table);
    ASSERT_EQ(Cli("fit --measured " + Quoted("plain.csv")), 0) << Err();
    const std::vector<std::string> plain = OutLines();
    ASSERT_EQ(Cli("fit --measured " + Quoted("bom.csv")), 0) << Err();
    EXPECT_EQ(OutLines(), plain);
}

TEST_F(CliFit, RefusesDataNoCurveDescribes) {
    // Shared by the cases that have enough rows but too few distinct values. Fewer than 3 rows
    // gives a different message, as in the last case.
    const std::string fewPoints =
        "At least 3 rows with three different temperatures and three different resistances are "
        "needed to fit the Steinhart-Hart coefficients.\n";
    const struct {
        const char* name;
        const char* rows;
        const char* units;
        int line;  ///< the file's line the message names; 0 for the data as a whole
        std::string message;
    } cases[] = {
        {"five identical points", "25,10000\n25,10000\n25,10000\n25,10000\n25,10000\n", "c", 0,
         fewPoints},
        {"two temperatures", "25,10000\n50,3605\n25,10000\n50,3605\n", "c", 0, fewPoints},
        {"constant resistance", "0,10000\n25,10000\n50,10000\n", "c", 0, fewPoints},
        {"absolute zero", "-273.15,1e9\n25,10000\n50,3605\n", "c", 2,
         "The measured temperature -273.15 is at or below absolute zero (-273.15 C, -459.67 "
         "F).\n"},
        {"below absolute zero in F", "-500,1e9\n77,10000\n122,3605\n", "f", 2,
         "The measured temperature -500 is at or below absolute zero (-273.15 C, -459.67 F).\n"},
        {"huge resistance", "0,32554\n25,10000\n50,1e305\n", "c", 4,
         "The measured resistance 1E305 at 50 is outside the range the fit handles (1E-300 to "
         "1E300 Ohm).\n"},
        {"tiny resistance", "0,32554\n25,10000\n50,1e-320\n", "c", 4,
         "The measured resistance 9.99988867182683E-321 at 50 is outside the range the fit "
         "handles (1E-300 to 1E300 Ohm).\n"},
        // The file's line, not the row the sorted data would give it.
        {"zero resistance after an empty line", "50,3605\n\n0,32554\n25,0\n", "c", 5,
         "The measured resistance 0 at 25 is not above 0 Ohm.\n"},
        {"negative resistance", "0,32554\n25,-10K\n50,3605\n", "c", 3,
         "The measured resistance -10000 at 25 is not above 0 Ohm.\n"},
        {"a second multiplier", "0,32554\n25,4.7KK\n50,3605\n", "c", 3,
         "'4.7KK' is not a resistance: use a number with K or M (4.7K), or the 4K7 form\n"},
        {"a malformed temperature", "0,32554\n2.5.1,10K\n50,3605\n", "c", 3,
         "'2.5.1' is not a valid floating point value\n"},
        {"curve turning back", "0,30000\n25,10000\n50,20000\n75,60000\n", "c", 0,
         "The fit gives no Steinhart-Hart curve that follows the measured data: check the rows "
         "for a typing error or a resistance in the wrong unit (the resistance must fall, or "
         "rise, throughout).\n"},
        {"two rows", "0,30000\n25,10000\n", "c", 0,
         "At least 3 rows are needed to fit the Steinhart-Hart coefficients: type or load at "
         "least 3 measured pairs.\n"},
    };
    for (const auto& c : cases) {
        Write("data.csv", std::string("T,R\n") + c.rows);
        EXPECT_EQ(Cli("fit --measured " + Quoted("data.csv") + " --input-units " + c.units), 1)
            << c.name;
        // A message about one row starts with "path:line: ", while one about the data as a whole
        // has no prefix.
        const std::string place =
            c.line > 0 ? Path("data.csv") + ":" + std::to_string(c.line) + ": " : "";
        EXPECT_EQ(Err(), place + c.message) << c.name;
        // A refused fit must leave standard output empty, so that no partial coefficients reach a
        // script.
        EXPECT_EQ(ReadBytes(Path("out.txt")), "") << c.name;
    }
}

// About 100 KB: a title of 10 000 fields over 12 000 pairs. A dense cell grid would need
// about 4 GB; the fit must run in a 1 GB address space.
/// Runs under an address-space limit.
class CliFitAddressSpace : public CliFit {};

TEST_F(CliFitAddressSpace, AWideLineCostsOnlyItsOwnCells) {
    // "T,R" is two fields and the loop adds 9998, which makes 10 000. As a dense grid, 12 000 such
    // rows would be 120 million cells.
    std::string text = "T,R";
    for (int i = 2; i < 10000; ++i) text += ",x";
    text += "\n";
    for (int i = 0; i < 12000; ++i) {
        const double t = -40 + i * 0.01;
        // An exact beta curve, 10 kOhm at 25 C with B = 3950, sampled from -40 to 79.99 C. It
        // falls throughout, so the fit has no reason to refuse the data.
        const double R = 10000 * std::exp(3950 * (1 / (t + 273.15) - 1 / 298.15));
        text += std::to_string(t) + "," + std::to_string(R) + "\n";
    }
    Write("wide.csv", text);
    // The second argument goes in front of the command. prlimit takes the limit in bytes, so an
    // allocation beyond 1 GB of address space fails and the exit status is no longer 0.
    ASSERT_EQ(Cli("fit --measured " + Quoted("wide.csv"), "prlimit --as=1000000000 "), 0) << Err();
    EXPECT_EQ(OutLines().size(), 5u);
}

}  // namespace
