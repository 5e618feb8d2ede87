/*
 * Checks a thermistor characteristic that interpolates a table of temperature and resistance
 * pairs. Tables are built from point lists or read from a CSV file, in Celsius or Fahrenheit, and
 * are then queried in Celsius in both directions. The tests compare the interpolant with its own
 * points, with a smooth curve sampled into a table, and with its own inverse. The rest pins down
 * the exact messages for tables that are refused on construction, for queries beyond the ends, and
 * for faulty files, where the message also carries the file's path and line.
 */
#include "model/RtTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ErrorMessage.h"
#include "TempFolder.h"
#include "model/SteinhartHartCharacteristic.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;
using Units = TTemperatureUnitsEnum;

/// Vishay NTCLE100E3103's R-T table, -40 to 100 °C in steps of 5 (tests/data/ntcle100e3103.csv).
const std::vector<TRtTablePoint> kVishay = {
    {-40, 332094}, {-35, 239900}, {-30, 175200}, {-25, 129287}, {-20, 96358}, {-15, 72500},
    {-10, 55046},  {-5, 42157},   {0, 32554},    {5, 25339},    {10, 19872},  {15, 15698},
    {20, 12488},   {25, 10000},   {30, 8059},    {35, 6535},    {40, 5330},   {45, 4372},
    {50, 3605},    {55, 2989},    {60, 2490},    {65, 2084},    {70, 1753},   {75, 1481},
    {80, 1256.9L}, {85, 1070.4L}, {90, 915.4L},  {95, 786},     {100, 677.3L}};

/// Nearly flat, then steep: the slopes of the plain Hermite interpolant would overshoot on
/// the flat intervals next to the steep one.
const std::vector<TRtTablePoint> kFlatThenSteep = {
    {0, 10000}, {10, 9990}, {20, 9980}, {30, 100}, {40, 10}};

/// Whether the resistance moves strictly one way (`direction` 1 rising, -1 falling) over
/// [low, high] sampled every `step` kelvin.
bool StrictlyMonotonic(const TCharacteristic& c, double low, double high, double step,
                       int direction) {
    double previous = c.ResistanceAt(low);
    // The steps add up in floating point, so the last sample may fall just short of `high`; the
    // end point itself is not sure to be sampled.
    for (double t = low + step; t <= high; t += step) {
        const double R = c.ResistanceAt(t);
        // Written as a negated comparison so that a NaN resistance fails too: NaN > 0 is false,
        // and a plain `<= 0` test would let it through. Two equal neighbours give 0 and fail as
        // well.
        if (!(direction * (R - previous) > 0))
            return false;
        previous = R;
    }
    return true;
}

TEST(RtTable, GoesThroughEveryPointAndIsMonotonicBetweenThem) {
    for (const auto& [name, points, direction] :
         {std::tuple{"Vishay", kVishay, -1}, std::tuple{"flat then steep", kFlatThenSteep, -1}}) {
        const TRtTable table(points, Units::mCelsius);
        // The resistances run from 10 to 332094 ohms, so they are compared as a ratio, which gives
        // every point the same relative tolerance. The way back must hit the tabulated temperature
        // exactly.
        for (const TRtTablePoint& p : points) {
            EXPECT_NEAR(table.ResistanceAt(static_cast<double>(p.Temperature)) /
                            static_cast<double>(p.Resistance),
                        1, 1e-12)
                << name << " at " << static_cast<double>(p.Temperature);
            EXPECT_EQ(table.TemperatureAt(static_cast<double>(p.Resistance)),
                      static_cast<double>(p.Temperature))
                << name;
        }
        const double low = static_cast<double>(points.front().Temperature);
        const double high = static_cast<double>(points.back().Temperature);
        EXPECT_TRUE(StrictlyMonotonic(table, low, high, 0.01, direction)) << name;
        // Ends the test when the table has no range, because the next line dereferences the
        // optional.
        ASSERT_TRUE(table.ValidRange());
        EXPECT_EQ(*table.ValidRange(), (TTemperatureRange{low, high})) << name;
        EXPECT_TRUE(table.RefusesBeyondRange());
        EXPECT_EQ(table.Kind(), TThermistorType::ttNTC);
        // Interpolation has no A, B and C to offer, and three zeros say so; a Steinhart-Hart
        // characteristic returns its own coefficients here.
        EXPECT_EQ(table.FormulaCoefficients(), (std::array<long double, 3>{0, 0, 0}));
    }
}

TEST(RtTable, FollowsASmoothCurveBetweenItsPoints) {
    // A table of the Steinhart-Hart curve every 5 K: in between, the interpolant's
    // temperature at the curve's resistance lies within 0.1 mK of the curve's, in the end
    // intervals too.
    const auto curve = CoefficientCharacteristic(1.009249522e-3L, 2.378405444e-4L, 2.019202697e-7L,
                                                 TThermistorType::ttNTC);
    std::vector<TRtTablePoint> points;
    // Whole-degree steps give 39 points from -40 to 150 °C, and the sampling loop below starts
    // exactly on the first one. Even a slight step outside the table would be refused and not
    // extrapolated.
    for (int t = -40; t <= 150; t += 5)
        points.push_back({static_cast<long double>(t), curve->ResistanceAt(t)});
    const TRtTable table(points, Units::mCelsius);
    double worst = 0;
    for (double t = -40; t <= 150; t += 0.1)
        worst = std::max(worst, std::fabs(table.TemperatureAt(curve->ResistanceAt(t)) - t));
    EXPECT_LT(worst, 1e-4);
    // An error of exactly 0 would mean that the samples had not told the interpolant from the
    // curve, and the upper bound would then prove nothing.
    EXPECT_GT(worst, 0);
}

TEST(RtTable, InverseRoundTrips) {
    const TRtTable table(kVishay, Units::mCelsius);
    double worst = 0;
    // 0.07 does not divide the table's spacing of 5 K, so the samples fall at different places
    // within the intervals. Both directions come from the same table: this tests the inverse and
    // says nothing about how close the interpolation is to a real part.
    for (double t = -40; t <= 100; t += 0.07)
        worst = std::max(worst, std::fabs(table.TemperatureAt(table.ResistanceAt(t)) - t));
    EXPECT_LE(worst, 1e-9);
}

TEST(RtTable, AnyOrderAPtcAndFahrenheit) {
    // A KTY-like PTC, given from the top, in Fahrenheit.
    const std::vector<TRtTablePoint> ptc = {{302, 4280}, {212, 3392}, {122, 2500}, {32, 1630}};
    // In Celsius the points lie at 150, 100, 50 and 0. The table has to put them in rising order
    // before it can tell its kind: resistance grows with temperature here, although it falls in
    // the order given.
    const TRtTable table(ptc, Units::mFahrenheit);
    EXPECT_EQ(table.Kind(), TThermistorType::ttPTC);
    ASSERT_TRUE(table.ValidRange());
    EXPECT_EQ(*table.ValidRange(), (TTemperatureRange{0, 150}));
    // Queries are in Celsius whatever the input unit: 100 °C is the point given as 212 °F. The
    // description, by contrast, keeps the unit of the input and runs from low to high.
    EXPECT_NEAR(table.ResistanceAt(100), 3392, 1e-9);
    EXPECT_TRUE(StrictlyMonotonic(table, 0, 150, 0.01, 1));
    EXPECT_NEAR(table.TemperatureAt(table.ResistanceAt(37.3)), 37.3, 1e-9);
    EXPECT_EQ(table.Description(), "R-T table of 4 points, 32 F to 302 F");
}

TEST(RtTable, RefusesWhatIsNoTable) {
    const struct {
        const char* name;
        // A point's third number is its line in a file. Messages name that line when it is given;
        // without it they fall back to the point's position, counted from 1, or leave the place
        // out.
        std::vector<TRtTablePoint> points;
        // The first step sets the direction: 30000 to 20000 ohms makes the table a falling one, so
        // a later rise or flat step is reported as breaking that. When the first step itself is
        // flat there is no direction yet, and the message says "rise or fall". The repeated 25 C
        // is caught although another row stands between the two.
        std::string message;
    } cases[] = {
        {"one point", {{25, 10000}}, "An R-T table needs at least two points, not 1"},
        {"not finite", {{25, 10000}, {30, NAN}}, "'NAN' is not a valid floating point value"},
        {"absolute zero",
         {{-273.15L, 10000}, {30, 8000}},
         "The temperature -273.15 C is at or below absolute zero (-273.15 C): a thermistor has no "
         "resistance there"},
        {"zero ohms",
         {{25, 10000}, {30, 0, 7}},
         "The R-T table needs resistances above 0 ohms, not 0 at 30 C (line 7)"},
        {"same temperature",
         {{25, 10000, 4}, {30, 8000, 5}, {25, 9000, 6}},
         "The R-T table gives the temperature 25 C twice (line 4 and line 6): its temperatures "
         "must differ"},
        {"turns",
         {{0, 30000}, {10, 20000}, {20, 12000}, {30, 12500}, {40, 5000}},
         "The R-T table's resistance must fall strictly with the temperature, but 12000 ohms at "
         "20 C (point 3) is followed by 12500 ohms at 30 C (point 4)"},
        {"flat, by file line",
         {{0, 30000, 2}, {10, 20000, 3}, {20, 20000, 4}},
         "The R-T table's resistance must fall strictly with the temperature, but 20000 ohms at "
         "10 C (line 3) is followed by 20000 ohms at 20 C (line 4)"},
        {"flat at the start",
         {{0, 30000, 2}, {10, 30000, 3}, {20, 20000, 4}},
         "The R-T table's resistance must rise or fall strictly with the temperature, but 30000 "
         "ohms at 0 C (line 2) is followed by 30000 ohms at 10 C (line 3)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessageOf([&] { TRtTable(c.points, Units::mCelsius); }), c.message)
            << c.name;
}

TEST(RtTable, RefusesBeyondItsEnds) {
    const TRtTable table(kVishay, Units::mCelsius);
    // One bound is missed by a single millikelvin and refused all the same, so the ends have no
    // tolerance.
    const struct {
        double t;
        std::string message;
    } temperatures[] = {
        {-40.001,
         "The temperature -40.001 C lies below the R-T table, which starts at -40 C: the table is "
         "used as given, not extrapolated"},
        {100.5,
         "The temperature 100.5 C lies above the R-T table, which ends at 100 C: the table is "
         "used as given, not extrapolated"},
    };
    for (const auto& c : temperatures)
        EXPECT_EQ(ErrorMessageOf([&] { table.ResistanceAt(c.t); }), c.message) << c.t;
    // Each value lies just outside the tabulated 677.3 to 332094 ohms. The resistance falls with
    // temperature, so the lower one belongs beyond the hot end and the higher one beyond the cold
    // end.
    for (const double R : {677.2, 332095.0})
        EXPECT_EQ(ErrorMessageOf([&] { table.TemperatureAt(R); }),
                  "The resistance " + msg::RealText(R) +
                      " ohms lies beyond the R-T table's 677.3 to 332094 ohms: the table is used "
                      "as given, not extrapolated")
            << R;
}

class RtTableFile : public quenlox::testing::TTempFolderTest {
  protected:
    RtTableFile() : TTempFolderTest("quenlox-rt-table-") {}
};

TEST_F(RtTableFile, ReadsTheMeasuredDataFileAndNamesLines) {
    const auto murata = ReadRtTableFile(
        std::string(QUENLOX_TEST_DATA_DIR) + "/ncp18xh103f03rb_kohm.csv", Units::mCelsius);
    // The column head asks for kilohms and the comma is a decimal sign: 195.652 times 1000 is
    // 195652 ohms. An exact match is fair because -40 °C is a point of the table.
    EXPECT_EQ(murata->ResistanceAt(-40), 195652);  // "Resistance kOhm", "195,652"
    EXPECT_EQ(murata->Description(), "R-T table of 34 points, -40 C to 125 C");

    // Every refusal is placed FILE:LINE at the file's line, the later one of two.
    const struct {
        const char* rows;
        std::string message;
    } refusals[] = {
        {"32,32554\r\n\r\n50,19872\r\n68,20000\r\n",
         ":5: The R-T table's resistance must fall strictly with the temperature, but 19872 ohms "
         "at 50 F (line 4) is followed by 20000 ohms at 68 F (line 5)"},
        {"32,32554\r\n50,x\r\n",
         ":3: 'x' is not a resistance: use a number with K or M (4.7K), "
         "or the 4K7 form"},
        {"32,32554\r\n\r\n50,0R\r\n",
         ":4: The R-T table needs resistances above 0 ohms, not 0 "
         "at 50 F"},
        {"-500,32554\r\n50,19872\r\n",
         ":2: The temperature -500 F is at or below absolute zero (-459.67 F): a thermistor has no "
         "resistance there"},
        {"68,1e999\r\n50,19872\r\n", ":2: '1e999' is not a finite value"},
        {"50,20000\r\n68,19872\r\n\r\n50,19000\r\n",
         ":5: The R-T table gives the temperature 50 F twice (line 2 and line 5): its "
         "temperatures must differ"},
    };
    for (const auto& c : refusals) {
        // The same file name serves each case, so the expected text can be put together from one
        // path and the case's own ending.
        Write("table.csv", std::string("Temp F,Resistance\r\n") + c.rows);
        EXPECT_EQ(ErrorMessageOf([&] { ReadRtTableFile(Path("table.csv"), Units::mFahrenheit); }),
                  Path("table.csv") + c.message)
            << c.rows;
    }
}

}  // namespace
}  // namespace quenlox
