#pragma once
// The one arithmetic of the engine: the operators on long double and their fault rules.
// The tree interpreter calls Arithmetic, which raises at the fault; the register program
// applies the same operators through RawArithmetic / ApplyOperator and treats a result
// that is not finite as a fault, which is exactly when Arithmetic raises (a zero divisor
// always gives an infinity or a NaN).

#include <cmath>
#include <type_traits>

#include "script/Ast.h"

namespace quenlox::script {

/// Raises the floating-point error a value that is not finite stands for.
[[noreturn]] void FailNotFinite(long double value);
/// Raises "Division by zero".
[[noreturn]] void FailDivisionByZero();
/// \ MOD AND OR XOR on two numbers (operands rounded to 64-bit integers, ties to even).
/// Raises "Division by zero" for \ and MOD by zero.
long double IntegralArithmetic(TOperator op, long double a, long double b);

/// The operators of the register program: + - * /, negation (of `a`) and opNone, a copy
/// of `a`. What IEEE arithmetic gives, before any fault rule.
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

/// Calls f(std::integral_constant<TOperator, op>) for an operator Raw knows (any other
/// counts as opNone), so that a loop over many values is compiled once per operator.
template <typename TFunction>
[[gnu::always_inline]] inline decltype(auto) ApplyOperator(TOperator op, TFunction&& f) {
    using O = TOperator;
    switch (op) {
        case O::opAdd:
            return f(std::integral_constant<O, O::opAdd>{});
        case O::opSubtract:
            return f(std::integral_constant<O, O::opSubtract>{});
        case O::opMultiply:
            return f(std::integral_constant<O, O::opMultiply>{});
        case O::opDivide:
            return f(std::integral_constant<O, O::opDivide>{});
        case O::opNegate:
            return f(std::integral_constant<O, O::opNegate>{});
        default:
            return f(std::integral_constant<O, O::opNone>{});
    }
}

[[gnu::always_inline]] inline long double RawArithmetic(TOperator op, long double a,
                                                        long double b) {
    return ApplyOperator(op, [a, b](auto o) { return Raw<decltype(o)::value>(a, b); });
}

/// True when the register program counts `result` as a fault.
inline bool IsFault(long double result) {
    return !std::isfinite(result);
}

/// An arithmetic operator (IsArithmeticOperator) on two numbers with the fault rules:
/// "Division by zero" for a zero divisor, the floating-point error for a result that is
/// not finite. Inline: long doubles passed through memory would cost more than the work.
[[gnu::always_inline]] inline long double Arithmetic(TOperator op, long double a, long double b) {
    switch (op) {
        case TOperator::opAdd:
        case TOperator::opSubtract:
        case TOperator::opMultiply:
        case TOperator::opDivide: {
            if (op == TOperator::opDivide && b == 0) [[unlikely]]
                FailDivisionByZero();
            const long double result = RawArithmetic(op, a, b);
            if (IsFault(result)) [[unlikely]]
                FailNotFinite(result);
            return result;
        }
        default:
            return IntegralArithmetic(op, a, b);
    }
}

}  // namespace quenlox::script
