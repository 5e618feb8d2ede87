/*
 * Checks the choosers of breakpoint and indexed tables by building the true temperature of each
 * code, letting a chooser pick a table for it and measuring that table's error a second time. Each
 * sensor comes as a pair: a case that TruthOf turns into the chooser's input, and a
 * TIndependentCurve for the same values that judges the result. A pair must stay in step, or the
 * error measured would be the difference between two sensors. The remaining tests use small
 * made-up curves, compare refusals word for word, and follow progress and cancelling through the
 * callback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ErrorMessage.h"
#include "ShapeTruth.h"
#include "accuracy/ShapeChoice.h"
#include "model/Characteristic.h"
#include "util/Messages.h"
#include "util/RealFormat.h"
#include "util/StopToken.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

/// The 100 kOhm NTC of three datasheet points on a 4.7 kOhm pull-up, 10 bits, 0..300 °C.
const std::array<long double, 6> kHotEndPoints = {25, 100000, 150, 1641.9L, 250, 226.15L};

// Takes its coefficients from the library's ThreePointCoefficients, while HotEndCurve solves the
// same points separately, so a mistake in either shows as an error in the table. The points are
// written out here and in kHotEndPoints and must be changed together.
TTruthCase HotEndCase() {
    const TSteinhartHartCoefficients coefficients = ThreePointCoefficients(
        {{{25, 100000}, {150, 1641.9L}, {250, 226.15L}}}, TTemperatureUnitsEnum::mCelsius);
    return {coefficients.A,
            coefficients.B,
            coefficients.C,
            PresetLines("pullup-divider"),
            {{"R_PULLUP", "4700", 4700}},
            10,
            0,
            300};
}

// The scale is 1024, that is 2^10, to go with the pullup-divider preset; ReadmeCurve uses 2^bits -
// 1 for the start formula.
TIndependentCurve HotEndCurve() {
    const auto abc = TIndependentCurve::ThreePoint(kHotEndPoints);
    return TIndependentCurve(abc[0], abc[1], abc[2], 1024, 4700);
}

/// The README's 10 kOhm NTC on the start formula.
TTruthCase ReadmeCase(int bits) {
    // The empty list is the formula's parameters: the start formula is given none here, while the
    // hot end passes R_PULLUP.
    return {1.009249522e-3L, 2.378405444e-4L, 2.019202697e-7L, kStartFormula, {}, bits, -40, 125};
}

// Must follow ReadmeCase for the same bits; the full scale is 255 at 8 bits, 1023 at 10 and 4095
// at 12.
TIndependentCurve ReadmeCurve(int bits) {
    return TIndependentCurve(1.009249522e-3L, 2.378405444e-4L, 2.019202697e-7L,
                             std::ldexp(1.0L, bits) - 1, 5000);
}

TEST(BreakpointChoice, HotEndNtcMeetsTheTargetsAtEverySize) {
    const TCodeTemperatures truth = TruthOf(HotEndCase());
    const TIndependentCurve curve = HotEndCurve();
    const struct {
        int entries;
        long double target;
    } cases[] = {{16, 0.52L}, {32, 0.122L}, {64, 0.034L}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        const TBreakpointChoice choice = ChooseBreakpoints(truth, c.entries);
        ASSERT_EQ(choice.Table.Codes.size(), static_cast<std::size_t>(c.entries));
        // The hottest value, near 300 degrees, is about 30000 hundredths and still fits 16 bits,
        // so the compact form is expected.
        EXPECT_TRUE(choice.Table.Temperatures.Centi);
        const long double checked =
            IndependentMaxError(choice.Table, curve, truth.FirstCode, truth.LastCode());
        EXPECT_LE(checked, c.target);
        // The chooser's own figure has to be the error of the table as stored, rounding included,
        // and not that of the ideal fit before it.
        EXPECT_NEAR(checked, choice.MaxError, 1e-6L);
    }
}

TEST(BreakpointChoice, ReadmeExampleNeedsAtMost38EntriesFor5Hundredths) {
    const TCodeTemperatures truth = TruthOf(ReadmeCase(10));
    const TBreakpointChoice choice = ChooseBreakpointsForError(truth, 0.05L);
    // Measures the table against the separate curve, so the target is not taken as met on the
    // chooser's word alone.
    const long double checked =
        IndependentMaxError(choice.Table, ReadmeCurve(10), truth.FirstCode, truth.LastCode());
    EXPECT_LE(choice.Table.Codes.size(), 38u);
    EXPECT_LE(checked, 0.05L);
    EXPECT_NEAR(checked, choice.MaxError, 1e-6L);
    // The fewest: one breakpoint less misses the target.
    EXPECT_GT(ChooseBreakpoints(truth, static_cast<int>(choice.Table.Codes.size()) - 1).MaxError,
              0.05L);
}

/// The largest error of the knots holding the exact temperature, interpolated exactly.
long double ExactKnotError(const TCodeTemperatures& truth, const TIndependentCurve& curve,
                           int shift) {
    const std::vector<std::int32_t> knots = IndexedKnots(truth, shift);
    long double largest = 0;
    // Written as j + 1 < size so that a single knot, or none, gives no segment and an error of 0;
    // size() - 1 would wrap around on an empty list.
    for (std::size_t j = 0; j + 1 < knots.size(); ++j) {
        const long double t0 = curve.TemperatureAtCode(knots[j]);
        const long double t1 = curve.TemperatureAtCode(knots[j + 1]);
        // The outer knots may lie beyond the codes in range, so each segment is cut to the codes
        // that exist. An inner knot is visited from both sides, which does not change a maximum.
        for (std::int32_t code = std::max(knots[j], truth.FirstCode);
             code <= std::min(knots[j + 1], truth.LastCode()); ++code) {
            const long double s =
                static_cast<long double>(code - knots[j]) / (knots[j + 1] - knots[j]);
            largest =
                std::max(largest, std::fabs(t0 + (t1 - t0) * s - curve.TemperatureAtCode(code)));
        }
    }
    return largest;
}

TEST(IndexedChoice, TwelveBitReadmeExample) {
    const TCodeTemperatures truth = TruthOf(ReadmeCase(12));
    const TIndependentCurve curve = ReadmeCurve(12);
    // Shift 0 puts a knot on each code, so what remains is the rounding to hundredths, at most
    // 0.005, just under the bound of 0.006.
    const TIndexedChoice every = ChooseIndexed(truth, 0);
    const long double everyError =
        IndependentMaxError(every.Table, curve, truth.FirstCode, truth.LastCode());
    EXPECT_LE(everyError, 0.006L);
    for (const int shift : {4, 5}) {
        SCOPED_TRACE(shift);
        const TIndexedChoice choice = ChooseIndexed(truth, shift);
        const long double checked =
            IndependentMaxError(choice.Table, curve, truth.FirstCode, truth.LastCode());
        const long double exact = ExactKnotError(truth, curve, shift);
        // Fitted values can beat exact ones because the error is spread to both sides of the
        // curve. For x^2 over 0..4 the chord is off by 4 at x = 2; lowered by 2 it is off by 2
        // everywhere it is worst. Shared knots and rounding keep real tables from reaching that
        // half.
        EXPECT_LE(checked, 0.7L * exact);
    }
}

TEST(BreakpointChoice, TablesSpanTheCodesWithStrictlyRisingCodes) {
    const TCodeTemperatures truth = TruthOf(ReadmeCase(10));
    const int codes = static_cast<int>(truth.Count());
    // Covers both ends of what is allowed: only the two end codes, and a breakpoint at each code,
    // along with one less than that.
    for (const int entries : {2, 17, codes - 1, codes}) {
        SCOPED_TRACE(entries);
        const TBreakpointChoice choice = ChooseBreakpoints(truth, entries);
        const std::vector<std::int32_t>& chosen = choice.Table.Codes;
        ASSERT_EQ(chosen.size(), static_cast<std::size_t>(entries));
        EXPECT_EQ(chosen.front(), truth.FirstCode);
        EXPECT_EQ(chosen.back(), truth.LastCode());
        // Looks for a neighbour pair where the left code is greater than or equal to the right.
        // Finding none proves strictly rising codes; two equal ones would make a segment of zero
        // width.
        EXPECT_TRUE(std::adjacent_find(chosen.begin(), chosen.end(), std::greater_equal<>()) ==
                    chosen.end());
        EXPECT_EQ(choice.Table.Temperatures.Size(), chosen.size());
        // A tolerance of 0 asks for the identical number, as both sides look up the same table
        // against the same truth.
        EXPECT_NEAR(choice.MaxError, MaxLookupError(choice.Table, truth), 0);
    }
    // A breakpoint at every code leaves the hundredths' rounding alone.
    EXPECT_LE(ChooseBreakpoints(truth, codes).MaxError, 0.005L + 1e-5L);
}

TEST(BreakpointChoice, RisingTemperaturesBeyondHundredthsAreStoredAsFloats) {
    // A PTC-like curve, rising with the code, from 250 to 400 degrees.
    TCodeTemperatures truth{-200, {}};
    // Gives 601 codes from -200 to 400. The top, 400 degrees, would be 40000 hundredths, more than
    // a signed 16-bit value holds.
    for (int i = 0; i <= 600; ++i)
        truth.Temperatures.push_back(250 + 150 * std::pow(i / 600.0L, 1.5L));
    const TBreakpointChoice choice = ChooseBreakpoints(truth, 12);
    EXPECT_FALSE(choice.Table.Temperatures.Centi);
    ASSERT_EQ(choice.Table.Temperatures.Degrees.size(), 12u);
    // Twelve breakpoints chosen for the error beat twelve evenly spaced ones at the curve.
    TBreakpointTable even{{}, {}};
    even.Temperatures.Centi = false;
    for (int k = 0; k < 12; ++k) {
        // Integer division spreads the codes as evenly as it can and hits both ends: k = 0 gives
        // -200, k = 1 gives -200 + 54 = -146, and k = 11 gives 400.
        const std::int32_t code = truth.FirstCode + 600 * k / 11;
        even.Codes.push_back(code);
        even.Temperatures.Degrees.push_back(static_cast<float>(truth.At(code)));
    }
    EXPECT_LT(choice.MaxError, 0.6L * MaxLookupError(even, truth));
}

TEST(IndexedChoice, KnotsAreTheMultiplesAroundTheCodes) {
    // The first knot is the multiple of 2^shift at or below the first code, the last the one at or
    // above the last code. The negative case matters: -37 with shift 4 has to go down to -48,
    // where division toward zero would stop at -32.
    const struct {
        std::int32_t first, last;
        int shift;
        std::int32_t knotFirst, knotLast;
    } cases[] = {
        {-37, 100, 4, -48, 112},
        {32, 64, 5, 32, 64},
        {7, 9, 0, 7, 9},
        {300, 301, 8, 256, 512},
        // A range of one code: one knot on it, or the two multiples around it.
        {5, 5, 0, 5, 5},
        {32, 32, 5, 32, 32},
        {33, 33, 5, 32, 64},
    };
    for (const auto& c : cases) {
        // The temperature is 20 at each code, which straight lines follow exactly and hundredths
        // store exactly, so the error of 0 expected below is reachable for any knots.
        const TCodeTemperatures truth{
            c.first, std::vector<long double>(static_cast<std::size_t>(c.last - c.first + 1), 20)};
        const std::vector<std::int32_t> knots = IndexedKnots(truth, c.shift);
        EXPECT_EQ(knots.front(), c.knotFirst) << c.first;
        EXPECT_EQ(knots.back(), c.knotLast) << c.first;
        // For -48..112 with shift 4 this is 160 >> 4 = 10 segments and so 11 knots; a single knot
        // gives 0 + 1.
        EXPECT_EQ(knots.size(),
                  static_cast<std::size_t>((c.knotLast - c.knotFirst) >> c.shift) + 1);
        const TIndexedChoice choice = ChooseIndexed(truth, c.shift);
        EXPECT_EQ(choice.Table.FirstCode, c.knotFirst);
        EXPECT_EQ(choice.Table.Temperatures.Size(), knots.size());
        EXPECT_EQ(choice.MaxError, 0);
    }
}

TEST(IndexedChoice, TargetGivesTheLargestShiftThatMeetsIt) {
    const TCodeTemperatures truth = TruthOf(ReadmeCase(12));
    const TIndexedChoice choice = ChooseIndexedForError(truth, 0.05L);
    EXPECT_LE(choice.MaxError, 0.05L);
    // Has to be fatal, because the next line asks for one shift more, which is refused beyond the
    // maximum.
    ASSERT_LT(choice.Table.Shift, kMaxIndexShift);
    EXPECT_GT(ChooseIndexed(truth, choice.Table.Shift + 1).MaxError, 0.05L);
}

TEST(ShapeChoice, Refusals) {
    const TCodeTemperatures truth = TruthOf(ReadmeCase(8));
    // Holds no codes at all, as when a sweep range contains none.
    const TCodeTemperatures none;
    // Taken from the truth, so the expected texts follow the number of codes and do not repeat it
    // as a literal.
    const std::string codes = std::to_string(truth.Count());
    const std::string more = std::to_string(truth.Count() + 1);
    const struct {
        std::function<void()> action;
        std::string message;
    } cases[] = {
        {[&] { ChooseBreakpoints(truth, 1); },
         "The number of entries must be between 2 and 65535, not 1"},
        {[&] { ChooseBreakpoints(truth, 65536); },
         "The number of entries must be between 2 and 65535, not 65536"},
        {[&] { ChooseBreakpoints(truth, static_cast<int>(truth.Count()) + 1); },
         "A table of " + more +
             " breakpoints needs as many codes within the sweep range, which "
             "holds " +
             codes},
        {[&] { ChooseBreakpoints(none, 2); }, std::string(msg::kNoCodeInSweepRange)},
        {[&] {
             // With a single code even the smallest table, of two breakpoints, cannot be built, so
             // the search for a size ends in the same refusal as a direct request.
             ChooseBreakpointsForError(TCodeTemperatures{7, {25}}, 0.1L);
         },
         "A table of 2 breakpoints needs as many codes within the sweep range, which holds 1"},
        {[&] { ChooseIndexed(truth, -1); }, "The index shift must be between 0 and 8, not -1"},
        {[&] { ChooseIndexed(truth, 9); }, "The index shift must be between 0 and 8, not 9"},
        {[&] { ChooseIndexed(none, 2); }, std::string(msg::kNoCodeInSweepRange)},
        {[&] { ChooseBreakpointsForError(truth, 0); },
         "The target error must be a positive number of degrees, not 0"},
        {[&] { ChooseIndexedForError(truth, std::nanl("")); },
         "The target error must be a positive number of degrees, not NAN"},
        {[&] { ChooseBreakpointsForError(truth, 0.001L); },
         "Even a breakpoint at each of the " + codes +
             " codes does not reach the target error of 0.001: the stored temperatures limit "
             "the error to " +
             FormatGeneral(ChooseBreakpoints(truth, static_cast<int>(truth.Count())).MaxError)},
        {[&] { ChooseIndexedForError(truth, 0.001L); },
         "Even the index shift 0 does not reach the target error of 0.001: the stored "
         "temperatures limit the error to " +
             FormatGeneral(ChooseIndexed(truth, 0).MaxError)},
    };
    // An action that raises nothing yields kNoError, which matches no expected message, so a
    // refusal that goes missing fails its row.
    for (const auto& c : cases) EXPECT_EQ(ErrorMessageOf(c.action), c.message);
}

TEST(ShapeChoice, ReportsProgressAndStopsWhenAsked) {
    const TCodeTemperatures truth = TruthOf(ReadmeCase(12));
    std::vector<int> positions;
    ChooseBreakpoints(truth, 64, [&](int position) { positions.push_back(position); });
    ASSERT_FALSE(positions.empty());
    // With less_equal as the comparison, is_sorted also rejects equal neighbours. The positions
    // therefore have to rise strictly, and no position may be reported twice.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end(), std::less_equal<>()));
    EXPECT_GE(positions.front(), 0);
    EXPECT_LE(positions.back(), 100);
    EXPECT_EQ(positions.back(), 100);

    // Cancel from the progress callback, as the window's button does between reports.
    TStopToken token;
    // Puts the token in force for the choosers called below, which are not handed it as an
    // argument. It is declared after the token and so is destroyed before it.
    const TStopScope scope(&token);
    int reports = 0;
    const auto cancelAtTen = [&](int position) {
        ++reports;
        // Uses >= because reports may jump past 10, and an exact comparison could then miss the
        // moment to stop.
        if (position >= 10)
            token.RequestStop();
    };
    EXPECT_EQ(ErrorMessageOf([&] { ChooseBreakpoints(truth, 64, cancelAtTen); }),
              std::string(msg::kSweepCancelled));
    // The token has already been asked to stop by the run above and nothing here resets it, so
    // this call starts under a standing request.
    EXPECT_EQ(ErrorMessageOf([&] { ChooseIndexedForError(truth, 0.01L, cancelAtTen); }),
              std::string(msg::kSweepCancelled));
    EXPECT_GT(reports, 0);
}

}  // namespace
}  // namespace quenlox
