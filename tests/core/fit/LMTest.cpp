/*
 * Tests the least-squares fitter from the bottom up: the symmetric linear solver, the complete
 * fit, the start-up check of a single step, and the curvature sums behind it. Vectors and matrices
 * are 1-based throughout, so element 0 is padding and a vector for n entries has n + 1 elements.
 * The fit tests sample known parabolas and pass LMFit a model that gives value and derivatives.
 * Failing calls are compared by message text, with outputs preset so that a stray write shows.
 */
#include "fit/LM.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

#include <cmath>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

// y = a1 + a2·x + a3·x²
void Quadratic(double x, const VectorDouble& a, int, double& y, VectorDouble& dyda) {
    y = a[1] + a[2] * x + a[3] * x * x;
    dyda[1] = 1;
    dyda[2] = x;
    dyda[3] = x * x;
}

// Each vector starts with its padding element, so n() is the number of real points and a default
// TPoints has n() == 0.
struct TPoints {
    VectorDouble x{0};
    VectorDouble y{0};
    VectorDouble sig{0};
    int n() const { return static_cast<int>(x.size()) - 1; }
};

TPoints QuadraticPoints(double a1, double a2, double a3, int count) {
    TPoints p;
    for (int i = 0; i < count; ++i) {
        // Steps of 0.5 and the coefficients 3.5, -1.25, 0.75 are exact in binary, so those points
        // lie on the parabola without rounding; the exact-solution test relies on this for chisq
        // == 0. Nine points span -2 to 2.
        const double x = -2.0 + 0.5 * i;
        p.x.push_back(x);
        p.y.push_back(a1 + a2 * x + a3 * x * x);
        p.sig.push_back(1.0);
    }
    return p;
}

TEST(LDLSolve, SolvesSymmetricSystemsIncludingIndefiniteOnes) {
    // M = [[4, 2, 0], [2, 5, 1], [0, 1, 3]], x = (1, -2, 3) -> b = (0, -5, 7)
    MatrixDouble M{{0, 0, 0, 0}, {0, 4, 2, 0}, {0, 2, 5, 1}, {0, 0, 1, 3}};
    VectorDouble x(4, 0.0);
    ASSERT_EQ(lm::LDLSolve(3, M, {0, 0, -5, 7}, x), 0);
    EXPECT_NEAR(x[1], 1, 1e-14);
    EXPECT_NEAR(x[2], -2, 1e-14);
    EXPECT_NEAR(x[3], 3, 1e-14);

    // [[1, 2], [2, 1]] has a negative second pivot; x = (1, 1) -> b = (3, 3)
    MatrixDouble N{{0, 0, 0}, {0, 1, 2}, {0, 2, 1}};
    VectorDouble y(3, 0.0);
    // The second pivot is 1 - 2·2/1 = -3. A factorisation that takes square roots of the pivots
    // would fail here, so the solver has to work with signed pivots.
    ASSERT_EQ(lm::LDLSolve(2, N, {0, 3, 3}, y), 0);
    EXPECT_NEAR(y[1], 1, 1e-15);
    EXPECT_NEAR(y[2], 1, 1e-15);
}

TEST(LDLSolve, ReadsOnlyDiagonalAndUpperTriangle) {
    MatrixDouble M{{0, 0, 0}, {0, 2, 1}, {0, 99, 2}};  // lower triangle is garbage
    VectorDouble x(3, 0.0);
    // The upper triangle gives 2x + y = 3 and x + 2y = 3, so x = (1, 1); using the 99 would change
    // the result.
    ASSERT_EQ(lm::LDLSolve(2, M, {0, 3, 3}, x), 0);
    EXPECT_NEAR(x[1], 1, 1e-15);
    EXPECT_NEAR(x[2], 1, 1e-15);
    EXPECT_EQ(M[1][2], 1);  // strict upper triangle untouched
}

TEST(LDLSolve, ReportsOrderBelowOneAndZeroPivotLeavingXUntouched) {
    MatrixDouble empty{{0}};
    VectorDouble x{7, 7, 7};
    EXPECT_EQ(lm::LDLSolve(0, empty, {0}, x), 1);
    MatrixDouble singular{{0, 0, 0}, {0, 1, 1}, {0, 1, 1}};
    // Eliminating the first row leaves a second pivot of 1 - 1·1/1 = 0, which is reported as 3; an
    // order below one is reported as 1 and success as 0.
    EXPECT_EQ(lm::LDLSolve(2, singular, {0, 1, 1}, x), 3);
    EXPECT_EQ(x, (VectorDouble{7, 7, 7}));
}

TEST(LMFit, RecoversParametersAwayFromTheOrigin) {
    const TPoints p = QuadraticPoints(3.5, -1.25, 0.75, 9);
    const VectorDouble a0{0, 1, 1, 1};
    VectorDouble a(4, 0.0);
    double chisq = -1;
    ASSERT_TRUE(LMFit(p.x, p.y, p.sig, p.n(), Quadratic, 3, 3, {0, 1, 1, 1}, a0, a, chisq));
    EXPECT_NEAR(a[1], 3.5, 1e-9);
    EXPECT_NEAR(a[2], -1.25, 1e-9);
    EXPECT_NEAR(a[3], 0.75, 1e-9);
    EXPECT_LT(chisq, 1e-16);
    EXPECT_EQ(a0, (VectorDouble{0, 1, 1, 1}));
}

TEST(LMFit, HeldParametersStayAtTheirStartInEveryEvaluation) {
    const TPoints p = QuadraticPoints(3.5, -1.25, 0.75, 9);
    bool heldChanged = false;
    const TLMModel watching = [&](double x, const VectorDouble& a, int ma, double& y,
                                  VectorDouble& dyda) {
        // An exact comparison is right here: a held parameter must be passed through untouched,
        // not merely come out close after a step.
        if (a[3] != 0.5)
            heldChanged = true;
        Quadratic(x, a, ma, y, dyda);
    };
    VectorDouble a(4, 0.0);
    double chisq = 0;
    ASSERT_TRUE(
        LMFit(p.x, p.y, p.sig, p.n(), watching, 3, 2, {0, 1, 1, 1}, {0, 0, 0, 0.5}, a, chisq));
    EXPECT_FALSE(heldChanged);
    EXPECT_EQ(a[3], 0.5);
    EXPECT_GT(chisq, 0);
}

TEST(LMFit, StartAtAnExactSolutionIsReturnedUnchanged) {
    const TPoints p = QuadraticPoints(3.5, -1.25, 0.75, 5);
    VectorDouble a(4, 0.0);
    // A sum of squares cannot be negative, so -1 shows whether chisq was written.
    double chisq = -1;
    ASSERT_TRUE(LMFit(p.x, p.y, p.sig, p.n(), Quadratic, 3, 3, {0, 1, 1, 1}, {0, 3.5, -1.25, 0.75},
                      a, chisq));
    EXPECT_EQ(a, (VectorDouble{0, 3.5, -1.25, 0.75}));
    EXPECT_EQ(chisq, 0);
}

TEST(LMFit, FailuresCarryTheirMessageAndLeaveTheOutputAlone) {
    const TPoints p = QuadraticPoints(1, 2, 3, 6);
    const TPoints line = QuadraticPoints(0, 2, 0, 6);
    const TPoints none;
    // The model ignores a3: its curvature row is zero.
    const TLMModel blind = [](double x, const VectorDouble& a, int, double& y, VectorDouble& dyda) {
        y = a[1] + a[2] * x;
        dyda[1] = 1;
        dyda[2] = x;
        dyda[3] = 0;
    };
    // Derivatives 1000 times too large: every step is accepted but 1000 times too short.
    const TLMModel sluggish = [](double x, const VectorDouble& a, int, double& y,
                                 VectorDouble& dyda) {
        y = a[1] * x;
        // The line has slope 2 and the start is 5, so an undamped step moves a1 by only -3/1000 =
        // -0.003. chisq keeps falling, and the fit must give up rather than run on.
        dyda[1] = 1000 * x;
    };
    const TLMModel failing = [](double, const VectorDouble&, int, double&, VectorDouble&) {
        throw Error("model failed");
    };
    struct TCase {
        const char* name;
        const TPoints& points;
        TLMModel model;
        int ma;
        int mfit;
        // The first mfit flags have to be set: 1, 0, 1 with mfit 2 is refused, and so is mfit 4
        // with ma 3.
        VectorInt flags;
        std::string_view message;
    } cases[] = {
        {"empty data", none, Quadratic, 3, 3, {0, 1, 1, 1}, msg::kCannotSolveLinear},
        {"parameter without effect", p, blind, 3, 3, {0, 1, 1, 1}, msg::kCannotSolveLinear},
        {"no fitted parameter", p, Quadratic, 3, 0, {0, 0, 0, 0}, msg::kCannotSolveLinear},
        {"endless improvement", line, sluggish, 1, 1, {0, 1}, msg::kNotConvergence},
        {"cleared flag among the fitted", p, Quadratic, 3, 2, {0, 1, 0, 1}, msg::kBadFlagPattern},
        {"mfit beyond ma", p, Quadratic, 3, 4, {0, 1, 1, 1}, msg::kBadFlagPattern},
        {"model failure", p, failing, 3, 3, {0, 1, 1, 1}, "model failed"},
    };
    for (const auto& c : cases) {
        VectorDouble a{9, 9, 9, 9};
        double chisq = 9;
        const VectorDouble a0(static_cast<std::size_t>(c.ma + 1), 5.0);
        EXPECT_EQ(ErrorMessageOf([&] {
                      LMFit(c.points.x, c.points.y, c.points.sig, c.points.n(), c.model, c.ma,
                            c.mfit, c.flags, a0, a, chisq);
                  }),
                  c.message)
            << c.name;
        EXPECT_EQ(a, (VectorDouble{9, 9, 9, 9})) << c.name;
        EXPECT_EQ(chisq, 9) << c.name;
    }
}

TEST(LMStep, InitialisationRejectsABrokenParameterList) {
    const TPoints p = QuadraticPoints(1, 2, 3, 6);
    struct TCase {
        int ma;
        int mfit;
        VectorInt list;
        std::string_view message;
    } cases[] = {
        {3, 2, {0, 1, 1, 0}, msg::kPause1},  // parameter 1 listed twice
        {2, 1, {0, 5, 0}, msg::kPause2},     // a number outside 1..ma leaves no room
    };
    for (const auto& c : cases) {
        const lm::TLMProblem problem{p.x, p.y, p.sig, p.n(), Quadratic, c.ma, c.mfit};
        // MakeState gets a list of zeros and the broken list is put in afterwards, so it is LMStep
        // that has to detect it.
        lm::TLMState state = lm::MakeState(c.ma, VectorInt(c.list.size(), 0), VectorDouble(4, 1.0));
        state.list = c.list;
        EXPECT_EQ(ErrorMessageOf([&] { lm::LMStep(problem, state); }), c.message);
    }
}

TEST(LMCurvature, IsTheWeightedGradientAndCurvature) {
    TPoints p;
    p.x = {0, 1, 2};
    p.y = {0, 1, 5};
    // Weights are 1/sig², so 0.5 counts four times as much as 1.
    p.sig = {0, 1, 0.5};
    const lm::TLMProblem problem{p.x, p.y, p.sig, 2, Quadratic, 3, 2};
    MatrixDouble alpha(4, VectorDouble(4, 0.0));
    VectorDouble beta(4, 0.0);
    double chisq = 0;
    // At a = (0, 1, 0): residuals 0 and 3; weights 1 and 4; list (1, 2).
    lm::LMCurvature(problem, {0, 0, 1, 0}, {0, 1, 2, 3}, alpha, beta, chisq);
    // chisq = 1·0² + 4·3² = 36. beta sums weight·residual·derivative: 4·3·1 = 12 and 4·3·2 = 24.
    EXPECT_DOUBLE_EQ(chisq, 36);
    EXPECT_DOUBLE_EQ(beta[1], 12);
    EXPECT_DOUBLE_EQ(beta[2], 24);
    // alpha sums weight·derivative products: 1 + 4 = 5, 1·1 + 4·2 = 9 and 1·1 + 4·2·2 = 17. Both
    // triangles are filled, though LDLSolve reads only the upper one.
    EXPECT_DOUBLE_EQ(alpha[1][1], 5);
    EXPECT_DOUBLE_EQ(alpha[1][2], 9);
    EXPECT_DOUBLE_EQ(alpha[2][1], 9);
    EXPECT_DOUBLE_EQ(alpha[2][2], 17);
}

}  // namespace
}  // namespace quenlox
