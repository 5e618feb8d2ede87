/*
 * Fits the parameters of a nonlinear model to weighted data by the Levenberg-Marquardt method.
 * LMFit checks the input and repeats LMStep, which solves the damped normal equations with
 * LDLSolve, evaluates the trial parameters with LMCurvature and keeps them only if chisq falls.
 * TLMState carries everything between steps, and its lambda also selects the phase: negative
 * starts the fit, positive iterates, zero makes the final check. Vectors and matrices are used
 * from index 1, so they are one element larger than their count.
 */
#include "fit/LM.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

// A small lambda gives nearly a Gauss-Newton step; a large one gives a short step close to the
// downhill gradient. Acceptance therefore lowers it and refusal raises it.
constexpr long double kFirstLambda = 0.001L;
constexpr long double kLambdaOnAccept = 0.1L;
constexpr long double kLambdaOnRefuse = 10;
constexpr double kRelativeChange = 1e-8;
// Keeps the relative test from dividing by zero when the fit is exact.
constexpr double kChisqFloor = 1e-10;
constexpr int kIterationLimit = 1000;

[[noreturn]] void Raise(std::string_view message) {
    throw Error(std::string(message));
}

MatrixDouble SquareMatrix(int m) {
    return MatrixDouble(static_cast<std::size_t>(m + 1),
                        VectorDouble(static_cast<std::size_t>(m + 1)));
}

/// Appends the parameters missing from list[1..mfit] after them, so list[1..ma] names
/// every parameter exactly once.
void CompleteList(VectorInt& list, int ma, int mfit) {
    // With ma = 3, mfit = 2 and a list starting 1, 2, only 3 is missing; it goes to list[3] and p
    // ends at 4. Only the first mfit entries are counted, so appended ones do not disturb the
    // check for duplicates.
    int p = mfit + 1;
    for (int j = 1; j <= ma; ++j) {
        const auto count = std::count(list.begin() + 1, list.begin() + 1 + mfit, j);
        if (count > 1)
            Raise(msg::kPause1);
        if (count == 0) {
            // An entry outside 1..ma among the first mfit leaves more parameters missing than
            // there are places. With ma = 3 and entries 1, 0, parameter 2 takes the last place and
            // 3 raises the error.
            if (p > ma)
                Raise(msg::kPause2);
            list[p++] = j;
        }
    }
    if (p != ma + 1)
        Raise(msg::kPause2);
}

/// S·da = beta with S = alpha, its diagonal scaled by 1 + lambda.
void SolveDampedSystem(const lm::TLMProblem& problem, lm::TLMState& state, VectorDouble& da) {
    // LDLSolve overwrites its matrix, so S is filled afresh and alpha survives for another try
    // with a different lambda. A diagonal element of 4 becomes 4.004 at lambda 0.001.
    const int mfit = problem.mfit;
    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= mfit; ++k) state.S[j][k] = state.alpha[j][k];
        state.S[j][j] = static_cast<double>(state.alpha[j][j] * (1 + state.lambda));
    }
    // Each nonzero code raises, including the 1 returned for mfit == 0.
    if (lm::LDLSolve(mfit, state.S, state.beta, da) != 0)
        Raise(msg::kCannotSolveLinear);
}

}  // namespace

namespace lm {

// A parameter that is not fitted gets 0 in the list until CompleteList fills the places behind
// mfit. The caller must still set lambda to a negative value before the first step.
TLMState MakeState(int ma, const VectorInt& flags, const VectorDouble& a0) {
    TLMState state;
    const auto size = static_cast<std::size_t>(ma + 1);
    state.list.assign(size, 0);
    state.a.assign(size, 0.0);
    for (int i = 1; i <= ma; ++i) {
        state.a[i] = a0[i];
        if (flags[i] != 0)
            state.list[i] = i;
    }
    state.alpha = SquareMatrix(ma);
    state.S = SquareMatrix(ma);
    state.beta.assign(size, 0.0);
    return state;
}

// Sums w·dy·dy into alpha, w·(y - ymod)·dy into beta and w·(y - ymod)² into chisq. Just the lower
// triangle is summed, then mirrored.
void LMCurvature(const TLMProblem& problem, const VectorDouble& p, const VectorInt& list,
                 MatrixDouble& alpha, VectorDouble& beta, double& chisq) {
    const int mfit = problem.mfit;
    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= j; ++k) alpha[j][k] = 0.0;
        beta[j] = 0.0;
    }
    chisq = 0.0;
    // One buffer serves all points, so the model must write every derivative on each call or
    // values of the previous point remain.
    VectorDouble dyda(static_cast<std::size_t>(problem.ma + 1), 0.0);
    for (int i = 1; i <= problem.ndata; ++i) {
        double ymod = 0;
        problem.model(problem.x[i], p, problem.ma, ymod, dyda);
        // sig must not be zero; a sig of 0.5 gives the point a weight of 4.
        const double w = 1.0 / (problem.sig[i] * problem.sig[i]);
        const double d = problem.y[i] - ymod;
        for (int j = 1; j <= mfit; ++j) {
            const double t = dyda[list[j]] * w;
            for (int k = 1; k <= j; ++k) alpha[j][k] += t * dyda[list[k]];
            beta[j] += d * t;
        }
        chisq += d * d * w;
    }
    // LDLSolve takes its input from the upper triangle, so the mirrored half is needed.
    for (int j = 2; j <= mfit; ++j)
        for (int k = 1; k < j; ++k) alpha[k][j] = alpha[j][k];
}

// Solves a symmetric system without pivoting and overwrites M; returns 0, 1 for n < 1 or 3 for a
// zero pivot. For M = {4, 2; 2, 3} and b = {8, 7}, the stored diagonal is 0.25 and 0.5 and L[2][1]
// is 0.5; the forward pass gives 8 and 3, the backward pass 1.25 and 1.5.
int LDLSolve(int n, MatrixDouble& M, const VectorDouble& b, VectorDouble& x) {
    if (n < 1)
        return 1;
    // Factorise row by row: M[i][j] (j < i) first holds L[i][j]·d[j], and becomes L[i][j]
    // when row i reaches its diagonal.
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= i; ++j) {
            long double s = M[j][i];
            if (j < i) {
                for (int k = j - 1; k >= 1; --k) s -= static_cast<long double>(M[i][k]) * M[j][k];
                M[i][j] = static_cast<double>(s);
                continue;
            }
            for (int k = i - 1; k >= 1; --k) {
                // The diagonal holds reciprocals, so this product is the division by d[k].
                const double t = M[i][k];
                const double u = t * M[k][k];
                M[i][k] = u;
                s -= static_cast<long double>(t) * u;
            }
            if (s == 0)
                return 3;
            M[i][i] = static_cast<double>(1 / s);
        }
    }
    // Forward substitution; L has an implied diagonal of 1, so nothing is divided.
    for (int i = 1; i <= n; ++i) {
        long double s = b[i];
        for (int k = i - 1; k >= 1; --k) s -= static_cast<long double>(M[i][k]) * x[k];
        x[i] = static_cast<double>(s);
    }
    // Applies the reciprocal pivots and the transposed L together. It runs downwards because each
    // x[i] needs the finished values behind it.
    for (int i = n; i >= 1; --i) {
        long double s = static_cast<long double>(x[i]) * M[i][i];
        for (int k = i + 1; k <= n; ++k) s -= static_cast<long double>(M[k][i]) * x[k];
        x[i] = static_cast<double>(s);
    }
    return 0;
}

void LMStep(const TLMProblem& problem, TLMState& state) {
    const int mfit = problem.mfit;
    if (state.lambda < 0) {
        CompleteList(state.list, problem.ma, mfit);
        state.lambda = kFirstLambda;
        LMCurvature(problem, state.a, state.list, state.alpha, state.beta, state.chisq);
        state.ochisq = state.chisq;
    }
    VectorDouble da(static_cast<std::size_t>(problem.ma + 1), 0.0);
    SolveDampedSystem(problem, state, da);
    // The final pass only checks that alpha can still be solved at the result.
    if (state.lambda == 0)
        return;

    VectorDouble atry = state.a;
    // Going through the list moves only the fitted parameters; the others keep their starting
    // values.
    for (int j = 1; j <= mfit; ++j) atry[state.list[j]] = state.a[state.list[j]] + da[j];
    // S and da are reused for the trial's curvature and gradient, which is possible because the
    // step is already contained in atry.
    LMCurvature(problem, atry, state.list, state.S, da, state.chisq);
    // Accept when chisq(atry) < chisq_old; a tie is refused.
    if (state.chisq < state.ochisq) {
        state.lambda *= kLambdaOnAccept;
        state.ochisq = state.chisq;
        for (int j = 1; j <= mfit; ++j) {
            for (int k = 1; k <= mfit; ++k) state.alpha[j][k] = state.S[j][k];
            state.beta[j] = da[j];
            state.a[state.list[j]] = atry[state.list[j]];
        }
    } else {
        // alpha, beta and a stay as they were, so the next step solves the same equations with
        // more damping. A trial chisq that is NaN also ends up here.
        state.lambda *= kLambdaOnRefuse;
        // LMCurvature stored the trial's chisq in the state, so the value belonging to a is put
        // back.
        state.chisq = state.ochisq;
    }
}

}  // namespace lm

bool LMFit(const VectorDouble& x, const VectorDouble& y, const VectorDouble& sig, int ndata,
           const TLMModel& model, int ma, int mfit, const VectorInt& flags, const VectorDouble& a0,
           VectorDouble& a, double& chisq) {
    QUENLOX_ASSERT(ma >= 1 && ndata >= 0, "LMFit: ma must be at least 1");
    QUENLOX_ASSERT(static_cast<int>(x.size()) > ndata && static_cast<int>(y.size()) > ndata &&
                       static_cast<int>(sig.size()) > ndata,
                   "LMFit: data vectors shorter than ndata + 1");
    QUENLOX_ASSERT(static_cast<int>(flags.size()) > ma && static_cast<int>(a0.size()) > ma,
                   "LMFit: parameter vectors shorter than ma + 1");
    if (mfit < 0 || mfit > ma)
        Raise(msg::kBadFlagPattern);
    // The fitted parameters must come first: with mfit = 2, flags 1, 1, 0 pass and 1, 0, 1 raise.
    for (int i = 1; i <= mfit; ++i)
        if (flags[i] == 0)
            Raise(msg::kBadFlagPattern);

    const lm::TLMProblem problem{x, y, sig, ndata, model, ma, mfit};
    lm::TLMState state = lm::MakeState(ma, flags, a0);
    state.lambda = -1;
    lm::LMStep(problem, state);
    // The first step stands outside the loop, so its refusal does not end the fit: the next step
    // tries again with lambda raised from 0.001 to 0.01.
    double previous = state.chisq;
    for (int counter = 0;; ++counter) {
        lm::LMStep(problem, state);
        // Converged when |chisq_prev - chisq| / max(1e-10, chisq) < 1e-8; a refused step
        // gives 0 here, so the loop also ends at the first refusal.
        if (std::fabs(previous - state.chisq) / std::max(kChisqFloor, state.chisq) <
            kRelativeChange)
            break;
        // Failure when counter > 1000: at most 1002 steps run in this loop.
        if (counter > kIterationLimit)
            Raise(msg::kNotConvergence);
        previous = state.chisq;
    }
    // Zero removes the damping, so a singular alpha raises an error here even after convergence.
    state.lambda = 0;
    lm::LMStep(problem, state);

    // The results are written only now, so a fit that raises an error leaves `a` and `chisq`
    // untouched. A longer vector keeps its size and its further elements.
    if (static_cast<int>(a.size()) <= ma)
        a.resize(static_cast<std::size_t>(ma + 1));
    for (int i = 1; i <= ma; ++i) a[i] = state.a[i];
    chisq = state.chisq;
    return true;
}

}  // namespace quenlox
