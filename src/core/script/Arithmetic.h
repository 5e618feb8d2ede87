#pragma once
// The one arithmetic of the engine: the operators on long double and their fault rules.
// The tree interpreter calls Arithmetic, which raises at the fault; the step program
// applies the same operators through Raw and treats a result that is not finite as a
// fault, which is exactly when Arithmetic raises (a zero divisor always gives an infinity
// or a NaN). A new operator of numbers gets its Raw branch and its case in Arithmetic.

#include <cmath>

#include "script/Ast.h"

namespace quenlox::script {

/// Raises the floating-point error a value that is not finite stands for.
[[noreturn]] void FailNotFinite(long double value);
/// Raises "Division by zero".
[[noreturn]] void FailDivisionByZero();
/// \ MOD AND OR XOR on two numbers (operands rounded to 64-bit integers, ties to even).
/// Raises "Division by zero" for \ and MOD by zero.
long double IntegralArithmetic(TOperator op, long double a, long double b);

/// The operators of the step program: + - * /, negation (of `a`) and opNone, a copy of
/// `a`. What IEEE arithmetic gives, before any fault rule.
template <TOperator Op>
[[gnu::always_inline]] inline long double Raw(long double a, long double b) {
    if constexpr (Op == TOperator::opAdd)
        return a + b;
    else if constexpr (Op == TOperator::opSubtract)
        return a - b;
    else if constexpr (Op == TOperator::opMultiply)
        return a * b;
    else if constexpr (Op == TOperator::opDivide)
        return a / b;
    else if constexpr (Op == TOperator::opNegate)
        return -a;
    else
        return a;
}

/// True when the step program counts `result` as a fault.
inline bool IsFault(long double result) {
    return !std::isfinite(result);
}

/// An arithmetic operator (IsArithmeticOperator) on two numbers with the fault rules:
/// "Division by zero" for a zero divisor, the floating-point error for a result that is
/// not finite. Inline: long doubles passed through memory would cost more than the work.
[[gnu::always_inline]] inline long double Arithmetic(TOperator op, long double a, long double b) {
    long double result;
    switch (op) {
        case TOperator::opAdd:
            result = Raw<TOperator::opAdd>(a, b);
            break;
        case TOperator::opSubtract:
            result = Raw<TOperator::opSubtract>(a, b);
            break;
        case TOperator::opMultiply:
            result = Raw<TOperator::opMultiply>(a, b);
            break;
        case TOperator::opDivide:
            if (b == 0) [[unlikely]]
                FailDivisionByZero();
            result = Raw<TOperator::opDivide>(a, b);
            break;
        default:
            return IntegralArithmetic(op, a, b);
    }
    if (IsFault(result)) [[unlikely]]
        FailNotFinite(result);
    return result;
}

}  // namespace quenlox::script
