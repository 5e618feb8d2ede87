/*
 * Computes the code range of an ADC and picks the element type for a table of codes. Two sets of
 * limits are in play: the choice uses bounds that are mostly exclusive, while the check of a
 * single code uses the full range of the type. Codes are rounded to 64-bit integers before either
 * comparison.
 */
#include "util/AdcRange.h"

#include <cstdint>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

TADCCodeRange ADCCodeRange(bool isSigned, int bits) {
    // This is 2^bits: for 8 bits r is 256, giving -128..127 signed or 0..255 unsigned. It fits 32
    // bits only for 1 to 30 bits.
    const std::int32_t r = 2 << (bits - 1);
    if (isSigned)
        return {-r / 2, r / 2 - 1};
    return {0, r - 1};
}

namespace {

struct TTypeBounds {
    TCType type;
    std::int64_t low;
    std::int64_t high;
    bool inclusive;
};

// The order decides, as the first match wins. Codes 0..255 get ctInt, since ctByte excludes both
// of its ends; codes 0..40000 pass over ctWord for the same reason and get ctLong.
constexpr TTypeBounds kAcceptedRanges[] = {
    {TCType::ctChar, -128, 127, false},
    {TCType::ctByte, 0, 255, false},
    {TCType::ctInt, -32768, 32767, false},
    {TCType::ctWord, 0, 65535, false},
    {TCType::ctLong, -2147483648LL, 2147483647LL, false},
    {TCType::ctDword, 0, 4294967295LL, true},
};

// Only the low end of m and the high end of M are tested, so m must not exceed M.
bool Accepts(const TTypeBounds& bounds, std::int64_t m, std::int64_t M) {
    if (bounds.inclusive)
        return m >= bounds.low && M <= bounds.high;
    return m > bounds.low && M < bounds.high;
}

struct TPrintedRange {
    std::int64_t low;
    std::int64_t high;
};

TPrintedRange PrintedRange(TCType type) {
    switch (type) {
        case TCType::ctChar:
            return {-128, 127};
        case TCType::ctByte:
            return {0, 255};
        case TCType::ctInt:
            return {-32768, 32767};
        case TCType::ctWord:
            return {0, 65535};
        case TCType::ctLong:
            return {-2147483648LL, 2147483647LL};
        case TCType::ctDword:
            return {0, 4294967295LL};
    }
    // An empty range, low above high, so no code fits a value outside the enumeration.
    return {0, -1};
}

}  // namespace

TCType ChooseElementType(long double minimumCode, long double maximumCode) {
    const std::int64_t m = RoundToInt64(minimumCode);
    const std::int64_t M = RoundToInt64(maximumCode);
    for (const auto& bounds : kAcceptedRanges)
        if (Accepts(bounds, m, M))
            return bounds.type;
    throw Error(std::string(msg::kCannotRepresentRange));
}

bool ElementTypeHolds(TCType type, long double code) {
    const std::int64_t rounded = RoundToInt64(code);
    const TPrintedRange range = PrintedRange(type);
    // Both ends count here: 255 fits ctByte although ChooseElementType would not pick that type
    // for it.
    return rounded >= range.low && rounded <= range.high;
}

}  // namespace quenlox
