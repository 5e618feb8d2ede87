#pragma once
// The lookup functions of breakpoint and indexed tables, computed as the generated C
// computes them: `<Identifier>_Temperature` in single precision (every operation rounded
// to float in C's order, no contraction of a product and a sum) and its integer twin
// `<Identifier>_TemperatureCenti` in 32-bit integers, present when the temperatures are
// stored as hundredths. Both interpolate linearly between the two entries around a code
// and give the temperature of the nearer end beyond the table; neither overflows for any
// int32_t code, and the twin's intermediate products fit 32 bits for codes of up to 16 bits.

#include <cstdint>

#include "accuracy/TableLookup.h"
#include "codegen/TableShape.h"

namespace quenlox {

/// t0 + (t1 - t0) * (float)offset / (float)span, in float; `span` > 0.
float InterpolateDegrees(float t0, float t1, std::int32_t offset, std::int32_t span);

/// h0 + (h1 - h0) * offset / span in whole hundredths, rounded to nearest with halves away
/// from zero; 0 <= offset <= span <= 65535 and |h1 - h0| <= 65534, so that the product and
/// its rounding stay below 2^32.
std::int32_t InterpolateHundredths(std::int32_t h0, std::int32_t h1, std::int32_t offset,
                                   std::int32_t span);

/// The lookups of a breakpoint table of at least one entry; refers to the table, which
/// must outlive it.
class TBreakpointLookup final : public TTemperatureLookup {
  public:
    explicit TBreakpointLookup(const TBreakpointTable& table) : FTable(table) {}

    float Temperature(std::int32_t code) const override;
    /// Only when HasCenti().
    std::int16_t TemperatureCenti(std::int32_t code) const override;
    bool HasCenti() const override { return FTable.Temperatures.Centi; }

  private:
    /// The index low with Codes[low] <= code < Codes[low + 1], as the generated bisection
    /// finds it; the code lies strictly inside the table's codes.
    std::size_t Bracket(std::int32_t code) const;

    const TBreakpointTable& FTable;
};

/// The lookups of an indexed table of at least one knot; refers to the table, which must
/// outlive it.
class TIndexedLookup final : public TTemperatureLookup {
  public:
    explicit TIndexedLookup(const TIndexedTable& table) : FTable(table) {}

    float Temperature(std::int32_t code) const override;
    /// Only when HasCenti().
    std::int16_t TemperatureCenti(std::int32_t code) const override;
    bool HasCenti() const override { return FTable.Temperatures.Centi; }

  private:
    std::int32_t LastKnotCode() const;

    const TIndexedTable& FTable;
};

}  // namespace quenlox
