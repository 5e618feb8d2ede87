// The Steinhart–Hart fit of measured pairs and the sampled resistance curve.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ErrorMessage.h"
#include "fit/LM.h"
#include "fit/SteinhartHartModel.h"
#include "model/MeasuredDataFile.h"
#include "model/Thermistor.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

using testing::ErrorMessageOf;
using TCoefficients = std::array<long double, 3>;

// The published coefficients of a 10 kOhm NTC (25 °C), B about 3950.
constexpr TCoefficients kPublished10k = {1.129148e-3L, 2.34125e-4L, 8.76741e-8L};

/// The least-squares optimum of sum (t_i - t(R_i))² by plain Gauss–Newton in extended
/// precision, independent of the fitter: the reference the fit is compared with.
TCoefficients GaussNewtonOptimum(const TTableData& data, TCoefficients a) {
    // The loop runs a fixed 100 steps with no convergence test, so the start must already lie near
    // the wanted optimum. The tests pass the fitter's own result, which makes this a check that
    // the fit is stationary: from a good fit the steps are tiny, from a poor one the answer moves
    // away and the comparison fails.
    for (int iteration = 0; iteration < 100; ++iteration) {
        // Augmented normal equations, rebuilt from zero in each step: columns 0 to 2 collect the
        // products of the derivatives, column 3 the derivatives times the residual.
        long double M[3][4] = {};
        for (int i = 0; i < data.Count; ++i) {
            // The logarithm needs a resistance above 0, and the data must hold at least one row,
            // or the matrix stays zero and the elimination divides by it.
            const long double l = std::log(static_cast<long double>(data.GetValue(i)));
            const long double c = a[0] + a[1] * l + a[2] * l * l * l;
            // 1 / c is in kelvin, so 273.15 is taken off before comparing. The table's
            // temperatures are therefore read as Celsius, whatever unit the configuration names.
            const long double r = data.GetTemperature(i) - (1 / c - 273.15L);
            // Derivatives of 1 / c by the three coefficients: c depends on them through 1, l and
            // l³, and the chain rule adds the factor -1 / c².
            const long double g[3] = {-1 / (c * c), -l / (c * c), -l * l * l / (c * c)};
            for (int j = 0; j < 3; ++j) {
                for (int k = 0; k < 3; ++k) M[j][k] += g[j] * g[k];
                M[j][3] += g[j] * r;
            }
        }
        // Forward elimination without row exchanges. The matrix is symmetric and positive definite
        // as long as the rows determine all three coefficients, so its pivots stay above zero; too
        // few distinct resistances would bring a pivot to zero.
        for (int col = 0; col < 3; ++col)
            for (int row = col + 1; row < 3; ++row) {
                const long double f = M[row][col] / M[col][col];
                for (int k = col; k < 4; ++k) M[row][k] -= f * M[col][k];
            }
        long double d[3];
        // Back substitution has to run upwards: d[2] stands alone in its row, d[1] needs d[2], and
        // d[0] needs both.
        for (int row = 2; row >= 0; --row) {
            d[row] = M[row][3];
            for (int k = row + 1; k < 3; ++k) d[row] -= M[row][k] * d[k];
            d[row] /= M[row][row];
        }
        // The full step is taken with no damping, which is another reason for a start near the
        // optimum.
        for (int j = 0; j < 3; ++j) a[j] += d[j];
    }
    return a;
}

// Largest distance in °C between the model and the measured temperatures, 0 for an empty table.
// The coefficients are one-based: `a` and `dyda` have four elements for three coefficients, and
// the derivatives are filled in by the model but not used here.
double MaxResidual(const TTableData& data, const VectorDouble& a) {
    double worst = 0;
    for (int i = 0; i < data.Count; ++i) {
        VectorDouble dyda(4);
        double t = 0;
        SteinhartHartModel(data.GetValue(i), a, 3, t, dyda);
        worst = std::max(worst, std::fabs(t - data.GetTemperature(i)));
    }
    return worst;
}

// The allowed error scales with the expected value, because A is near 1e-3 and C near 1e-7 and one
// absolute bound could not suit both. For example, 1e-7 relative on C = 8.767e-8 allows about
// 8.8e-15. An expected value of 0 would demand an exact match.
void ExpectRelativelyNear(long double actual, long double expected, long double tolerance,
                          const char* what) {
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
        << what << ": " << static_cast<double>(actual) << " vs " << static_cast<double>(expected);
}

// Members are initialised in declaration order, so the configuration and the table must stay above
// the thermistor built from them. The tests change both after construction and the thermistor
// works on the changed state. Its code callback is left empty, as the fit and the curve are tested
// without it.
class ThermistorFit : public ::testing::Test {
  protected:
    TThermistorConfiguration configuration;
    TTableData measured{100};
    TThermistor thermistor{configuration, {}, measured};

    void UseTableForm() { configuration.SetRepresentationForm(TRepresentationForm::rfTable); }
    void SetCoefficients(const TCoefficients& c) {
        for (int k = 0; k < 3; ++k) configuration.SetCoefficientValue(k, c[k]);
    }
    /// Pairs of the analytical curve of `c` at tmin, tmin + step, .. tmax (°C), resistances
    /// divided by `unit`.
    void AddCurvePairs(const TCoefficients& c, double tmin, double tmax, double step,
                       double unit = 1) {
        // These coefficients stay in the configuration after the pairs are made. A test of the fit
        // must therefore compare FittedCoefficients, since the configuration already held the
        // right answer before fitting.
        SetCoefficients(c);
        // The small slack keeps tmax itself in the table when repeated addition of a fractional
        // step rounds slightly upwards. From -40 to 125 by 5 this gives 34 pairs. Rows are
        // appended, so a test that reuses the table clears it first.
        for (double t = tmin; t <= tmax + 1e-9; t += step)
            measured.Add(t, thermistor.ResistanceAt(t) / unit);
    }
    void LoadTable(const char* file, char separator) {
        LoadMeasuredDataFile(std::string(QUENLOX_TEST_DATA_DIR) + "/" + file, configuration,
                             measured, separator);
    }
    // Moves the one-based fit result to the zero-based order of TCoefficients and of the
    // configuration; element 0 of the vector is not a coefficient.
    TCoefficients Fitted() const {
        return {thermistor.FittedCoefficients[1], thermistor.FittedCoefficients[2],
                thermistor.FittedCoefficients[3]};
    }
    void ExpectFittedNear(const TCoefficients& expected, long double tolerance) {
        const TCoefficients fitted = Fitted();
        ExpectRelativelyNear(fitted[0], expected[0], tolerance, "A");
        ExpectRelativelyNear(fitted[1], expected[1], tolerance, "B");
        ExpectRelativelyNear(fitted[2], expected[2], tolerance, "C");
    }
};

TEST_F(ThermistorFit, RecoversPublishedCoefficientsFromTheirOwnCurve) {
    AddCurvePairs(kPublished10k, -40, 125, 5);
    UseTableForm();
    ASSERT_TRUE(thermistor.FitCoefficients());
    ExpectFittedNear(kPublished10k, 1e-9L);
    // A successful fit also writes its result to the configuration. The configuration returns long
    // double, so the value is narrowed to double for an exact comparison.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(static_cast<double>(configuration.CoefficientValue(k)),
                  thermistor.FittedCoefficients[k + 1]);
    // The two-term curve has no cubic term, so its last element must remain 0. Its B must be
    // positive, because that sign is what marks the data as NTC in the table form.
    EXPECT_EQ(thermistor.TwoTermCoefficients[3], 0);
    EXPECT_GT(thermistor.TwoTermCoefficients[2], 0);
}

// Real datasheet tables (tests/data/README.md names the parts): the fit reaches the
// least-squares optimum to 1e-7 relative in each coefficient.
struct TDatasheet {
    const char* file;
    char separator;
    double maxResidual;  // °C, of the optimum itself
};

// Joins the fixture with a parameter, so each table runs as a separate test with a new
// configuration and an empty measured table.
class DatasheetFit : public ThermistorFit, public ::testing::WithParamInterface<TDatasheet> {};

TEST_P(DatasheetFit, ReachesTheLeastSquaresOptimum) {
    LoadTable(GetParam().file, GetParam().separator);
    ASSERT_TRUE(thermistor.FitCoefficients());
    // Starting from the fitted values proves that the fit sits at an optimum, but not at the right
    // one. The residual limit and the sign of B below rule out a false optimum.
    const TCoefficients optimum = GaussNewtonOptimum(measured, Fitted());
    ExpectFittedNear(optimum, 1e-7L);
    EXPECT_LT(MaxResidual(measured, thermistor.FittedCoefficients), GetParam().maxResidual);
    EXPECT_GT(thermistor.FittedCoefficients[2], 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, DatasheetFit,
                         ::testing::Values(TDatasheet{"ntcle100e3103.csv", '.', 0.05},
                                           TDatasheet{"ncp15wf104f03rc.csv", '.', 0.2},
                                           TDatasheet{"ncp18xh103f03rb_kohm.csv", ',', 1.0}));

TEST_F(ThermistorFit, KiloOhmTableBelowOneOhmReachesItsOptimum) {
    // A 10 kOhm table typed in kilo-ohms without the K: resistances down to 0.18.
    AddCurvePairs(kPublished10k, -40, 150, 10, 1000);
    UseTableForm();

    // From the fixed start (1e-5, 1e-5, 0) the fitter lands on a false optimum with B < 0.
    const int n = measured.Count;
    // The fitter counts from 1, hence n + 1 elements and the shift by one when copying. Equal
    // sigmas of 1.0 give the rows the same weight, as in the reference optimum.
    VectorDouble x(n + 1), y(n + 1), sig(n + 1, 1.0), a(4);
    for (int i = 0; i < n; ++i) {
        x[i + 1] = measured.GetValue(i);
        y[i + 1] = measured.GetTemperature(i);
    }
    double chisq = 0;
    LMFit(x, y, sig, n, SteinhartHartModel, 3, 3, {0, 1, 1, 1}, {0, 1e-5, 1e-5, 0}, a, chisq);
    // Shows that this table really is a hard case: an error above 100 °C from the fixed start.
    // Without it, the success of FitCoefficients below would prove nothing about its choice of
    // start.
    EXPECT_GT(MaxResidual(measured, a), 100);

    ASSERT_TRUE(thermistor.FitCoefficients());
    ExpectFittedNear(GaussNewtonOptimum(measured, Fitted()), 1e-7L);
    EXPECT_GT(thermistor.FittedCoefficients[2], 0);
    EXPECT_GT(thermistor.TwoTermCoefficients[2], 0);
    EXPECT_LT(MaxResidual(measured, thermistor.FittedCoefficients), 1.0);
}

TEST_F(ThermistorFit, FahrenheitDataIsFittedAsCelsius) {
    AddCurvePairs(kPublished10k, -40, 120, 10);
    // The copy must be taken before Clear, since the Fahrenheit rows are computed from it.
    TTableData celsius = measured;
    measured.Clear();
    for (int i = 0; i < celsius.Count; ++i)
        measured.Add(celsius.GetTemperature(i) * 9 / 5 + 32, celsius.GetValue(i));
    UseTableForm();
    // The coefficients describe a curve over kelvin, so the published values come back only if the
    // fit converts the input first. Read as Celsius, the row 212 would stand for 485.15 K instead
    // of 373.15 K.
    configuration.InputTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    ASSERT_TRUE(thermistor.FitCoefficients());
    ExpectFittedNear(kPublished10k, 1e-8L);
}

TEST_F(ThermistorFit, ExactlyThreeRowsFitAndTwoDoNot) {
    AddCurvePairs(kPublished10k, 0, 100, 50);
    ASSERT_EQ(measured.Count, 3);
    UseTableForm();
    // In the table form, building the curve runs the fit itself. Three rows at 0, 50 and 100 °C
    // determine three coefficients, so the curve passes through them and the residual is only
    // rounding.
    thermistor.BuildResistanceCurve(-40, 80);
    EXPECT_EQ(thermistor.ResultTable.Count, 256);
    EXPECT_LT(MaxResidual(measured, thermistor.FittedCoefficients), 1e-6);

    measured.Clear();
    AddCurvePairs(kPublished10k, 0, 100, 100);
    UseTableForm();
    try {
        thermistor.BuildResistanceCurve(-40, 80);
        ADD_FAILURE() << "two rows were fitted";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), msg::kNotEnoughData);
    }
    // The first half left 256 samples in the result table. A failed build must empty it, or a
    // caller would show the old curve as if it belonged to the new data.
    EXPECT_EQ(thermistor.ResultTable.Count, 0);
}

TEST_F(ThermistorFit, ResistancesNotAboveZeroAreNamedAndKeepTheCoefficients) {
    const TCoefficients before = {1, 2, 3};
    struct TCase {
        const char* name;
        double resistance;  // of the middle row
        const char* message;
    } cases[] = {
        {"zero resistance", 0, "The measured resistance 0 at 25 is not above 0 Ohm."},
        {"negative resistance", -10, "The measured resistance -10 at 25 is not above 0 Ohm."}};
    for (const auto& c : cases) {
        measured.Clear();
        measured.Add(0, 32554);
        measured.Add(25, c.resistance);
        measured.Add(50, 3605);
        measured.Add(75, 1481);
        UseTableForm();
        // The values 1, 2, 3 resemble no fitted result, so a partial write before the error would
        // show up below.
        SetCoefficients(before);
        try {
            thermistor.FitCoefficients();
            ADD_FAILURE() << c.name << " was fitted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(configuration.CoefficientValue(k), before[k]) << c.name;
    }
}

TEST_F(ThermistorFit, RefusesDataNoCurveDescribesAndKeepsCoefficientsAndType) {
    using TRows = std::vector<std::pair<double, double>>;
    const TRows good = {{0, 32554}, {25, 10000}, {50, 3605}, {75, 1481}};
    // Replaces a single row of data that is otherwise good, so that a refusal can come from that
    // row alone.
    const auto with = [&good](std::size_t index, std::pair<double, double> row) {
        TRows rows = good;
        rows[index] = row;
        return rows;
    };
    const std::string fewPoints(msg::kTooFewDistinctPoints);
    const std::string bad(msg::kParametersBadCalculated);
    // Absolute zero itself is refused, not just what lies below it: (-459.67 - 32) * 5 / 9 =
    // -273.15. The messages quote the temperature in the unit it was entered in.
    struct TCase {
        const char* name;
        TRows rows;
        bool fahrenheit;
        std::string message;
    } cases[] = {
        {"five identical points", TRows(5, {25, 10000}), false, fewPoints},
        {"two distinct temperatures",
         {{25, 10000}, {50, 3605}, {25, 10000}, {50, 3605}, {25, 10000}},
         false,
         fewPoints},
        {"constant resistance",
         {{0, 10000}, {25, 10000}, {50, 10000}, {75, 10000}},
         false,
         fewPoints},
        {"two distinct resistances",
         {{0, 10000}, {25, 10000}, {50, 3605}, {75, 3605}},
         false,
         fewPoints},
        {"absolute zero", with(0, {-273.15, 32554}), false,
         msg::FillFields(msg::kMeasuredBelowAbsoluteZeroFormat, {"-273.15"})},
        {"below absolute zero", with(0, {-300, 32554}), false,
         msg::FillFields(msg::kMeasuredBelowAbsoluteZeroFormat, {"-300"})},
        {"absolute zero in Fahrenheit",
         {{-459.67, 1e9}, {32, 32554}, {77, 10000}, {122, 3605}},
         true,
         msg::FillFields(msg::kMeasuredBelowAbsoluteZeroFormat, {"-459.67"})},
        {"huge resistance", with(3, {75, 1e305}), false,
         msg::FillFields(msg::kMeasuredResistanceOutOfRangeFormat, {"1E305", "75"})},
        {"subnormal resistance", with(3, {75, 1e-320}), false,
         msg::FillFields(msg::kMeasuredResistanceOutOfRangeFormat,
                         {"9.99988867182683E-321", "75"})},
        {"infinite temperature", with(1, {HUGE_VAL, 10000}), false,
         msg::FillFields(msg::kMeasuredNotFiniteFormat, {"INF", "10000"})},
        // The fit converges, but its curve turns back inside the measured range.
        {"resistance falling then rising",
         {{0, 30000}, {25, 10000}, {50, 20000}, {75, 60000}},
         false,
         bad},
        {"zero resistance", with(1, {25, 0}), false,
         msg::FillFields(msg::kMeasuredResistanceNotPositiveFormat, {"0", "25"})},
    };
    for (const auto& c : cases) {
        measured.Clear();
        for (const auto& [t, R] : c.rows) measured.Add(t, R);
        UseTableForm();
        // The configuration is shared by all cases, so the unit is set in each pass; otherwise the
        // Fahrenheit case would carry over into those after it.
        configuration.InputTemperatureUnits =
            c.fahrenheit ? TTemperatureUnitsEnum::mFahrenheit : TTemperatureUnitsEnum::mCelsius;
        // PTC is the opposite of what the good rows describe, so a type written before the refusal
        // would be noticed.
        configuration.ThermistorType = TThermistorType::ttPTC;
        SetCoefficients({1, 2, 3});
        EXPECT_EQ(ErrorMessageOf([&] { thermistor.FitCoefficients(); }), c.message) << c.name;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(configuration.CoefficientValue(k), k + 1) << c.name;
        EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttPTC) << c.name;
    }
}

TEST_F(ThermistorFit, CurveSamplesFromTMinAndStopsOneStepBeforeTMax) {
    SetCoefficients(kPublished10k);
    thermistor.BuildResistanceCurve(-40, 80);
    const TTableData& curve = thermistor.ResultTable;
    ASSERT_EQ(curve.Count, 256);
    // The step is 120 / 256 = 0.46875, so sample 255 is at -40 + 255 * 0.46875 = 79.53125. These
    // values are exact in binary, which allows comparison without a tolerance.
    EXPECT_EQ(curve.GetTemperature(0), -40);
    EXPECT_EQ(curve.GetTemperature(1), -39.53125);
    EXPECT_EQ(curve.GetTemperature(255), 79.53125);
    EXPECT_NEAR(curve.GetValue(0), thermistor.ResistanceAt(-40), 1e-9);
}

TEST_F(ThermistorFit, CurveKeepsFahrenheitTemperaturesAndDescendsWhenReversed) {
    SetCoefficients(kPublished10k);
    configuration.InputTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    thermistor.BuildResistanceCurve(212, 32);
    const TTableData& curve = thermistor.ResultTable;
    ASSERT_EQ(curve.Count, 256);
    EXPECT_EQ(curve.GetTemperature(0), 212);
    // The step is (32 - 212) / 256 = -0.703125, so the last sample is near 32.7. The temperatures
    // stay in Fahrenheit while the resistance is computed at the Celsius equivalent, 100 for the
    // first sample.
    EXPECT_LT(curve.GetTemperature(255), curve.GetTemperature(0));
    EXPECT_DOUBLE_EQ(curve.GetValue(0), thermistor.ResistanceAt(100));
}

TEST_F(ThermistorFit, CurveDropsSamplesBelowATenThousandthOfAnOhm) {
    SetCoefficients({3e-3L, 2.5e-4L, 1e-7L});  // R falls below 1e-4 ohm when hot
    // 1e-4 ohm means ln R = -9.21, where 1/T = 3e-3 - 2.303e-3 - 0.078e-3 = 6.19e-4, or about 1340
    // °C. With steps of 78.125 °C, just the first few samples lie below that temperature and are
    // kept.
    thermistor.BuildResistanceCurve(0, 20000);
    const TTableData& curve = thermistor.ResultTable;
    EXPECT_GT(curve.Count, 0);
    EXPECT_LT(curve.Count, 256);
    for (int i = 0; i < curve.Count; ++i) EXPECT_GE(curve.GetValue(i), 1e-4);
}

}  // namespace
}  // namespace quenlox
