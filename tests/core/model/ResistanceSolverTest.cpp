/*
 * Checks the accuracy and the errors of solving 1/T = A + B·ln R + C·(ln R)³ for R, with T = t +
 * 273.15. Most tests go through the fixture, which writes the coefficients into the configuration
 * and asks the thermistor for one resistance. One test builds the solver directly and compares its
 * run of rows with its single-row solve. Expected values come from a reference table, from the
 * closed form at C = 0, or from putting the result back into the equation.
 */
#include "model/ResistanceSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ErrorMessage.h"
#include "model/Thermistor.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

// One known solution: the coefficients, a whole-degree Celsius temperature and the resistance,
// held in long double so that the comparison is wider than the double under test.
struct ReferenceRow {
    long double A, B, C;
    int t;
    long double R;
};

// Exact roots computed offline in 60-digit arithmetic.
const ReferenceRow kReference[] = {
#include "ResistanceReference.inc"
};

// The thermistor is built before any coefficient is set and reads the configuration when asked, so
// one fixture can run through many curves in a loop.
class ResistanceAtTest : public ::testing::Test {
  protected:
    double ResistanceAt(long double A, long double B, long double C, double t) {
        configuration.SetCoefficientValue(0, A);
        configuration.SetCoefficientValue(1, B);
        configuration.SetCoefficientValue(2, C);
        // The type follows the sign of B; B = 0 counts as NTC, which is how the division by zero
        // case below runs.
        configuration.ThermistorType = B < 0 ? TThermistorType::ttPTC : TThermistorType::ttNTC;
        return thermistor.ResistanceAt(t);
    }

    TThermistorConfiguration configuration;
    TTableData measured{100};
    // Must stay declared after the two members it is built from, since members are initialised in
    // declaration order. The callback is left empty because these tests stop at the resistance and
    // ask for no code.
    TThermistor thermistor{configuration, {}, measured};
};

TEST_F(ResistanceAtTest, MatchesTheExactRootWithinOnePartIn1e13) {
    for (const ReferenceRow& row : kReference) {
        const double R = ResistanceAt(row.A, row.B, row.C, row.t);
        EXPECT_LE(std::fabs(R - row.R) / row.R, 1e-13L)
            << "A " << static_cast<double>(row.A) << " B " << static_cast<double>(row.B) << " C "
            << static_cast<double>(row.C) << " at " << row.t << " gives " << R;
    }
}

TEST_F(ResistanceAtTest, ZeroCIsTheTwoTermCurve) {
    // kB is 1/3950 and kA is 1/298.15 - ln(10000)/3950, about 0.00335402 - 0.00233173 =
    // 0.00102228, so the curve passes through 10000 at 25 degrees.
    constexpr long double kA = 1.0222846949397242e-3L, kB = 2.5316455696202532e-4L;
    for (double t : {-55.0, 0.0, 25.0, 85.0, 300.0}) {
        const long double T = t + 273.15;
        const long double twoTerm = std::exp((1 / T - kA) / kB);
        // The ratio makes 4e-15 a relative bound, equally strict for the large resistances at -55
        // degrees and the small ones at 300.
        EXPECT_NEAR(ResistanceAt(kA, kB, 0, t) / twoTerm, 1, 4e-15) << t;
    }
    EXPECT_NEAR(ResistanceAt(kA, kB, 0, 25), 10000, 1e-9) << "beta 3950 K, 10 kOhm at 25 degC";
}

// Cancellation or an overflowing B/C would show as a jump away from the C = 0 curve; the
// root moves by about C·y³/B relatively.
TEST_F(ResistanceAtTest, ContinuousAsCGoesToZero) {
    constexpr long double kA = 1.009249522e-3L, kB = 2.378405444e-4L;
    for (double t : {-55.0, 25.0, 300.0}) {
        const double R0 = ResistanceAt(kA, kB, 0, t);
        const double y = std::log(R0);
        // The last values need long double throughout: 1e-4000 would become zero in a double.
        for (long double C : {1e-12L, 1e-15L, 1e-18L, 1e-24L, 1e-300L, 1e-320L, 1e-4000L}) {
            const double moved = std::fabs(ResistanceAt(kA, kB, C, t) / R0 - 1);
            // An added C·y³ shifts ln R by about C·y³/B, and a small shift of ln R is the relative
            // change of R; the factor 2 leaves headroom. At 25 degrees y is about 9.86, so C =
            // 1e-12 allows about 8e-6, while from 1e-24 down the rounding floor of 4e-16 decides.
            EXPECT_LE(moved, 2 * C * std::fabs(y * y * y) / kB + 4e-16) << t << " C " << C;
        }
    }
}

// Random characteristics with one real root: the resistance satisfies the cubic to the
// accuracy of a double ln R.
TEST_F(ResistanceAtTest, RandomNtcCharacteristicsSatisfyTheCubic) {
    std::mt19937_64 random(16);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 2000; ++i) {
        const long double A = 0.4e-3 + 1.2e-3 * unit(random);
        const long double B = 1.5e-4 + 2e-4 * unit(random);
        // The exponent runs from -18 to -5, and i divisible by 7 gives C = 0 to mix in the
        // two-term form. With B > 0 and C not negative the cubic rises steadily in y, which is
        // what guarantees a single real root.
        const long double C = std::pow(10.0L, -18 + 13 * unit(random)) * (i % 7 != 0);
        const double t = -55 + 355 * unit(random);
        const long double y = std::log(static_cast<long double>(ResistanceAt(A, B, C, t)));
        const long double T = t + 273.15;
        const long double residual = C * y * y * y + B * y - (1 / T - A);
        // ln R of a double resistance is off by up to half an ulp of R, 1.2e-16.
        EXPECT_LE(std::fabs(residual) / (B + 3 * C * y * y), 4e-16L + 3e-16L * std::fabs(y))
            << "A " << static_cast<double>(A) << " B " << static_cast<double>(B) << " C "
            << static_cast<double>(C) << " t " << t;
    }
}

// The sweep's run of rows takes the vector path where the processor has one; a row the
// one-root form cannot take (below absolute zero, beyond its range) ends the run there.
TEST(ResistanceSolver, ARunOfRowsIsBitForBitTheRowByRowSolve) {
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 200; ++i) {
        const long double A = 0.4e-3 + 1.2e-3 * unit(random);
        const long double B = 1.5e-4 + 2e-4 * unit(random);
        const long double C = i % 5 == 0 ? 0 : std::pow(10.0L, -16 + 11 * unit(random));
        const TResistanceSolver solver(A, B, C, TThermistorType::ttNTC);
        // Lengths cycle from 1 to 37, so runs also end in the middle of a vector's width and leave
        // a remainder to be solved.
        std::vector<double> t(1 + i % 37);
        for (double& value : t) value = -55 + 355 * unit(random);
        if (i % 4 == 1)
            t[t.size() / 2] = -300;
        std::vector<double> R(t.size(), -1);
        const std::size_t done = solver.ResistancesAt(t.data(), R.data(), t.size());
        // The return value is the number of leading rows solved, so the bad row's index is the
        // expected count. At i = 37 the run has one row and it is bad, so the count is 0.
        const std::size_t stop = i % 4 == 1 ? t.size() / 2 : t.size();
        ASSERT_EQ(done, stop) << i;
        for (std::size_t k = 0; k < done; ++k)
            EXPECT_EQ(R[k], solver.ResistanceAt(t[k])) << i << " row " << k;
    }
}

struct SolverErrorCase {
    const char* name;
    long double A, B, C;
    double t;
    std::string message;
};

TEST_F(ResistanceAtTest, Errors) {
    // Where A = -1 and C = 0, ln R is (1/298.15 + 1) / 2e-4, about 5017, while the exponential of
    // a double overflows just above 709. Absolute zero itself is refused, not merely temperatures
    // below it, because 1/T does not exist there.
    const SolverErrorCase cases[] = {
        {"no B and no C", 1e-3L, 0, 0, 25, "Floating point division by zero"},
        {"at absolute zero", 1e-3L, 2e-4L, 2e-7L, -273.15,
         "The temperature -273.15 C is at or below absolute zero (-273.15 C): a thermistor has "
         "no resistance there"},
        {"below absolute zero", 1e-3L, 2e-4L, 0, -300,
         "The temperature -300 C is at or below absolute zero (-273.15 C): a thermistor has no "
         "resistance there"},
        {"minus infinity", 1e-3L, 2e-4L, 2e-7L, -INFINITY,
         "The temperature -INF C is at or below absolute zero (-273.15 C): a thermistor has no "
         "resistance there"},
        {"a resistance beyond the double range", -1, 2e-4L, 0, 25, "Floating point overflow"},
        {"the same, the cubic", -1, 2e-4L, 1e-12L, 25, "Floating point overflow"},
        {"B/C beyond the double range", 1e-3L, 2e-4L, -1e-320L, 25, "Floating point overflow"},
        {"not a number", NAN, 2e-4L, 2e-7L, 25, "Invalid floating point operation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessageOf([&] { ResistanceAt(c.A, c.B, c.C, c.t); }), c.message) << c.name;
}

}  // namespace
}  // namespace quenlox
