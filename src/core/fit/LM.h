#pragma once
// Levenberg–Marquardt nonlinear least squares.
//
// Given points (x_i, y_i) with standard deviations sigma_i, i = 1..ndata, and a model
// y = f(x; a) with parameters a_1..a_ma and derivatives dyda_k = df/da_k, LMFit minimises
//
//     chisq(a) = sum_i ((y_i - f(x_i; a)) / sigma_i)^2
//
// over the fitted parameters a_1..a_mfit, the others held at their start values.
// Each step linearises the model at a:
//
//     alpha[j][k] = sum_i dyda_j · dyda_k / sigma_i^2        (curvature, half the Hessian)
//     beta[j]     = sum_i (y_i - f(x_i; a)) · dyda_j / sigma_i^2   (half the negative gradient)
//
// and solves (alpha + lambda · diag(alpha)) · da = beta by a square-root-free Cholesky
// factorisation (LDLSolve). The trial a + da is accepted when chisq(a + da) < chisq(a),
// lambda then shrinking tenfold; otherwise a stays and lambda grows tenfold. lambda starts
// at 0.001. The fit stops at the first step whose relative change of chisq is below 1e-8
// (a refused step changes nothing, so it stops there too); a last solve at lambda = 0
// checks that alpha is still solvable at the result.
//
// Vectors and matrices are used 1-based: n entries live in n + 1 elements, element 0 is
// never read or written. Every failure raises quenlox::Error; the caller's output is
// written only on success.

#include <functional>
#include <vector>

namespace quenlox {

using VectorDouble = std::vector<double>;
using VectorInt = std::vector<int>;
using MatrixDouble = std::vector<VectorDouble>;

/// The model: y := f(x; a) and dyda[1..ma] := df/da_k at (x, a). dyda is allocated by the
/// fitter with ma + 1 elements. A failure of the model ends the fit and propagates as is.
using TLMModel =
    std::function<void(double x, const VectorDouble& a, int ma, double& y, VectorDouble& dyda)>;

/// Fits parameters 1..mfit of a0[1..ma] to x, y, sig[1..ndata]; parameters mfit + 1..ma
/// stay at their start values. flags[1..mfit] must all be non-zero (flags beyond mfit are
/// not consulted), otherwise "The fitted parameters must be the leading ones..." is raised
/// up front. On success writes a[1..ma] (a caller vector of ma + 1 elements) and chisq and
/// returns true. Raises "cannot solve linear equestion set" on a zero pivot (an empty data
/// set, a parameter the model does not depend on) and "Not convergence into LM method"
/// after 1000 steps without convergence. a0 is never modified.
bool LMFit(const VectorDouble& x, const VectorDouble& y, const VectorDouble& sig, int ndata,
           const TLMModel& model, int ma, int mfit, const VectorInt& flags, const VectorDouble& a0,
           VectorDouble& a, double& chisq);

/// The parts of LMFit, exposed for tests.
namespace lm {

/// What persists between the steps of one fit.
struct TLMState {
    VectorInt list;      ///< 1..ma: entries 1..mfit the fitted parameters, then the held ones
    VectorDouble a;      ///< 1..ma: the current parameters
    MatrixDouble alpha;  ///< 1..mfit squared: curvature at a
    MatrixDouble S;      ///< 1..mfit squared: scratch of each step
    VectorDouble beta;   ///< 1..mfit: gradient at a
    /// < 0 requests the initialisation, 0 the final pass. Extended, so that 1000 accepted
    /// steps (lambda shrinking tenfold each) cannot underflow it to 0, the final pass.
    long double lambda = -1;
    double chisq = 0;   ///< chisq after the step (the best so far)
    double ochisq = 0;  ///< best chisq so far
};

/// The data of one fit.
struct TLMProblem {
    const VectorDouble& x;
    const VectorDouble& y;
    const VectorDouble& sig;
    int ndata;
    const TLMModel& model;
    int ma;
    int mfit;
};

/// The state sized for ma parameters, a := a0[1..ma], list[i] := i where flags[i] != 0.
TLMState MakeState(int ma, const VectorInt& flags, const VectorDouble& a0);

/// One step: the initialisation first when lambda < 0 ("pause 1 in routine MRQMIN" for a
/// parameter listed twice, "pause 2 in routine MRQMIN" for a list that does not come to ma
/// entries), a normal step when lambda > 0, only the solve when lambda = 0. Raises
/// "cannot solve linear equestion set" when the solve fails.
void LMStep(const TLMProblem& problem, TLMState& state);

/// chisq, beta[1..mfit] and alpha[1..mfit][1..mfit] (full, symmetric) at parameters p.
void LMCurvature(const TLMProblem& problem, const VectorDouble& p, const VectorInt& list,
                 MatrixDouble& alpha, VectorDouble& beta, double& chisq);

/// Solves M·x = b (order n, 1-based) by M = L·D·Lᵀ in place, reading M from its diagonal
/// and upper triangle and overwriting the strict lower triangle with L and the diagonal
/// with 1/d_i. Returns 0 when solved, 1 for n < 1, 3 for an exactly zero pivot (x is then
/// untouched). Negative pivots are accepted.
int LDLSolve(int n, MatrixDouble& M, const VectorDouble& b, VectorDouble& x);

}  // namespace lm

}  // namespace quenlox
