#pragma once
// The ADC's code range and the choice of the generated table's element type.

#include <cstdint>

#include "util/ElementType.h"

namespace quenlox {

/// The ADC resolutions the system offers, in bits.
inline constexpr int kMinAdcBits = 6;
inline constexpr int kMaxAdcBits = 16;

/// The resolution index (0 for kMinAdcBits) of an ADC of `bits` bits.
inline std::uint8_t AdcResolutionIndex(int bits) {
    return static_cast<std::uint8_t>(bits - kMinAdcBits);
}

struct TADCCodeRange {
    std::int32_t NADCMin;
    std::int32_t NADCMax;
};

/// Code range of an ADC of `bits` bits (kMinAdcBits..kMaxAdcBits in use): signed
/// -2^(bits-1)..2^(bits-1)-1, unsigned 0..2^bits-1.
TADCCodeRange ADCCodeRange(bool isSigned, int bits);

/// The first element type, in the order CHAR, BYTE, INT, WORD, LONG, DWORD, that accepts
/// the rounded codes (ties to even): bounds exclusive for the first five, inclusive for
/// DWORD. Raises "We can not represent all values range." when none accepts, and
/// "Invalid floating point operation" when a code cannot be rounded into 64 bits.
TCType ChooseElementType(long double minimumCode, long double maximumCode);

/// True when the rounded code lies within the printed range of the type, so that the
/// generated table shows it unchanged.
bool ElementTypeHolds(TCType type, long double code);

}  // namespace quenlox
