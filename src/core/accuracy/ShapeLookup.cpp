/*
 * Answers a code from a breakpoint or an indexed table in three stages: codes at or beyond an end
 * take that end's entry, other codes are placed between two neighbouring entries, and the
 * temperature is interpolated between those. The breakpoint lookup finds the pair by bisection,
 * the indexed one by a shift. The end tests must come first, because both searches hold only
 * strictly inside the table.
 */
#include "accuracy/ShapeLookup.h"

namespace quenlox {

// Each step is rounded to float on its own, as C evaluates t0 + (t1 - t0) * x / y.
float InterpolateDegrees(float t0, float t1, std::int32_t offset, std::int32_t span) {
    const float difference = t1 - t0;
    const float scaled = difference * static_cast<float>(offset);
    const float fraction = scaled / static_cast<float>(span);
    return t0 + fraction;
}

std::int32_t InterpolateHundredths(std::int32_t h0, std::int32_t h1, std::int32_t offset,
                                   std::int32_t span) {
    const std::int32_t difference = h1 - h0;
    // The sign is taken off first, since signed division truncates toward zero and adding half the
    // span would then round falling segments differently from rising ones.
    const std::uint32_t magnitude = difference < 0 ? 0u - static_cast<std::uint32_t>(difference)
                                                   : static_cast<std::uint32_t>(difference);
    const std::uint32_t n = static_cast<std::uint32_t>(span);
    // From 2500 to 2400 with offset 1 of span 8, (100 * 1 + 4) / 8 gives 13 for the exact 12.5, so
    // the result is 2487.
    const std::uint32_t q = (magnitude * static_cast<std::uint32_t>(offset) + n / 2u) / n;
    return difference < 0 ? h0 - static_cast<std::int32_t>(q) : h0 + static_cast<std::int32_t>(q);
}

std::size_t TBreakpointLookup::Bracket(std::int32_t code) const {
    const std::vector<std::int32_t>& codes = FTable.Codes;
    std::size_t low = 0;
    std::size_t high = codes.size() - 1;
    // Entry low stays at or below the code and entry high above it. Among codes 0, 10, 20, 30,
    // code 20 moves low to 1, then to 2, and ends there with offset 0.
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (codes[middle] <= code)
            low = middle;
        else
            high = middle;
    }
    return low;
}

float TBreakpointLookup::Temperature(std::int32_t code) const {
    const std::vector<std::int32_t>& codes = FTable.Codes;
    const TStoredTemperatures& stored = FTable.Temperatures;
    const std::size_t last = codes.size() - 1;
    // With a single entry one of these two tests catches every code, so entry low + 1 is never
    // read.
    if (code <= codes[0])
        return stored.DegreesAt(0);
    if (code >= codes[last])
        return stored.DegreesAt(last);
    const std::size_t low = Bracket(code);
    return InterpolateDegrees(stored.DegreesAt(low), stored.DegreesAt(low + 1), code - codes[low],
                              codes[low + 1] - codes[low]);
}

std::int16_t TBreakpointLookup::TemperatureCenti(std::int32_t code) const {
    const std::vector<std::int32_t>& codes = FTable.Codes;
    const std::vector<std::int16_t>& hundredths = FTable.Temperatures.Hundredths;
    const std::size_t last = codes.size() - 1;
    if (code <= codes[0])
        return hundredths[0];
    if (code >= codes[last])
        return hundredths[last];
    const std::size_t low = Bracket(code);
    // The interpolated value lies between two 16-bit entries, so the narrowing loses nothing.
    return static_cast<std::int16_t>(InterpolateHundredths(
        hundredths[low], hundredths[low + 1], code - codes[low], codes[low + 1] - codes[low]));
}

std::int32_t TIndexedLookup::LastKnotCode() const {
    return FTable.KnotCode(FTable.Temperatures.Size() - 1);
}

float TIndexedLookup::Temperature(std::int32_t code) const {
    const TStoredTemperatures& stored = FTable.Temperatures;
    const std::size_t last = stored.Size() - 1;
    if (code >= LastKnotCode())
        return stored.DegreesAt(last);
    if (code <= FTable.FirstCode)
        return stored.DegreesAt(0);
    // The offset is positive after the end tests. With first code 16 and shift 3, code 37 has
    // offset 21, which gives index 2 and 5 of 8 steps into that segment.
    const std::int32_t offset = code - FTable.FirstCode;
    const std::size_t index = static_cast<std::size_t>(offset >> FTable.Shift);
    const std::int32_t step = std::int32_t{1} << FTable.Shift;
    return InterpolateDegrees(stored.DegreesAt(index), stored.DegreesAt(index + 1),
                              offset & (step - 1), step);
}

std::int16_t TIndexedLookup::TemperatureCenti(std::int32_t code) const {
    const std::vector<std::int16_t>& hundredths = FTable.Temperatures.Hundredths;
    const std::size_t last = hundredths.size() - 1;
    if (code >= LastKnotCode())
        return hundredths[last];
    if (code <= FTable.FirstCode)
        return hundredths[0];
    const std::int32_t offset = code - FTable.FirstCode;
    const std::size_t index = static_cast<std::size_t>(offset >> FTable.Shift);
    const std::int32_t step = std::int32_t{1} << FTable.Shift;
    return static_cast<std::int16_t>(
        InterpolateHundredths(hundredths[index], hundredths[index + 1], offset & (step - 1), step));
}

}  // namespace quenlox
