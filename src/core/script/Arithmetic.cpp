/*
 * Holds the out-of-line part of the script arithmetic: the two raising helpers and the integer
 * operators, which Arithmetic reaches through its default case.
 */
#include "script/Arithmetic.h"

#include <cstdint>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox::script {

void FailNotFinite(long double value) {
    RaiseNotFinite(value);
}

void FailDivisionByZero() {
    throw Error(std::string(msg::kScriptDivisionByZero));
}

long double IntegralArithmetic(TOperator op, long double a, long double b) {
    const std::int64_t x = RoundToInt64(a);
    const std::int64_t y = RoundToInt64(b);
    switch (op) {
        case TOperator::opIntDivide:
        case TOperator::opMod:
            // Tested after rounding, so a divisor of 0.4 fails as well.
            if (y == 0)
                FailDivisionByZero();
            if (y == -1)  // INT64_MIN / -1 does not fit
                return op == TOperator::opMod ? 0 : -static_cast<long double>(x);
            return static_cast<long double>(op == TOperator::opMod ? x % y : x / y);
        case TOperator::opAnd:
            return static_cast<long double>(x & y);
        case TOperator::opOr:
            return static_cast<long double>(x | y);
        case TOperator::opXor:
            return static_cast<long double>(x ^ y);
        default:
            return 0;
    }
}

}  // namespace quenlox::script
