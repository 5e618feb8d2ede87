/*
 * Turns a code into a temperature for a table with one code per uniform temperature step, where an
 * entry's position alone gives its temperature. Both lookups first settle tables of fewer than two
 * entries, then codes at or beyond an end, and only then search for the bracket and interpolate in
 * it. The codes may rise or fall, and the direction is read from the two end entries. Long tables
 * get a direct index of brackets at construction, and the others are bisected on each call.
 */
#include "accuracy/TableLookup.h"

#include "codegen/TableFormat.h"

namespace quenlox {

std::vector<std::int32_t> StoredCodes(const TTableData& table, TCType type) {
    std::vector<std::int32_t> codes;
    // A negative count would turn into a huge size here, so it reserves nothing, and the loop then
    // adds nothing.
    codes.reserve(static_cast<std::size_t>(table.Count > 0 ? table.Count : 0));
    for (int i = 0; i < table.Count; ++i)
        codes.push_back(static_cast<std::int32_t>(ReducedTableValue(type, table.GetValue(i))));
    return codes;
}

std::vector<std::int32_t> StoredCodes(const std::vector<double>& codes, TCType type) {
    std::vector<std::int32_t> stored(codes.size());
    ReduceTableCodes(type, codes, stored);
    return stored;
}

TTableLookup::TTableLookup(std::vector<std::int32_t> codes,
                           const TThermistorConfiguration& configuration, const TCentiLookup& centi)
    : TTableLookup(std::make_shared<const std::vector<std::int32_t>>(std::move(codes)),
                   configuration, centi) {}

// Holds the codes by shared pointer, so several lookups can use one vector without copying it. The
// bracket index is derived from the codes once, so they must not change afterwards.
TTableLookup::TTableLookup(std::shared_ptr<const std::vector<std::int32_t>> codes,
                           const TThermistorConfiguration& configuration, const TCentiLookup& centi)
    : FCodes(std::move(codes)),
      FMin(static_cast<float>(GeneratedTemperatureValue(configuration.TempratureMin))),
      FStep(static_cast<float>(GeneratedTemperatureValue(configuration.TemperatureSteps))),
      FCenti(centi) {
    IndexBrackets();
}

// Each early return leaves FBracketOf empty, which is how Bracket knows to bisect instead.
void TTableLookup::IndexBrackets() {
    // Shorter tables are searched about as fast; a wider span would take much memory.
    constexpr std::size_t kIndexedFrom = 1024;
    // At this span the index takes 131072 entries of 4 bytes, or 512 KiB.
    constexpr std::int64_t kMostIndexedSpan = std::int64_t{1} << 17;
    const std::vector<std::int32_t>& codes = *FCodes;
    const std::size_t n = codes.size();
    if (n < kIndexedFrom)
        return;
    const bool rising = codes[n - 1] >= codes[0];
    // Distances from the first code, in the direction of the table.
    const auto along = [&](std::int32_t code) {
        // Widened before subtracting, since two 32-bit codes can lie almost 2^32 apart.
        return rising ? std::int64_t{code} - codes[0] : std::int64_t{codes[0]} - code;
    };
    const std::int64_t span = along(codes[n - 1]);
    if (span > kMostIndexedSpan)
        return;
    // One step backwards rules the index out, because the single forward pass below relies on
    // distances that never decrease.
    for (std::size_t i = 1; i < n; ++i)
        if (along(codes[i]) < along(codes[i - 1]))
            return;
    FBracketOf.resize(static_cast<std::size_t>(span > 0 ? span : 0));
    std::size_t low = 0;
    // The last entry's distance is the span, which is above every distance tried, so low + 1 stays
    // inside the table. For entries at distances 0, 3, 3, 7, distance 2 gets bracket 0 and
    // distance 3 gets bracket 2, past the equal pair.
    for (std::int64_t distance = 1; distance < span; ++distance) {
        while (along(codes[low + 1]) <= distance) ++low;
        FBracketOf[static_cast<std::size_t>(distance)] = static_cast<std::uint32_t>(low);
    }
}

// In a table falling from 4000 to 100, code 4050 gives 0 and code 50 the last index. When both
// ends hold the same code, no code counts as inside.
long TTableLookup::EndFor(std::int32_t code) const {
    const std::size_t high = FCodes->size() - 1;
    const std::int32_t first = (*FCodes)[0];
    const std::int32_t last = (*FCodes)[high];
    const bool rising = last >= first;
    if (rising ? code <= first : code >= first)
        return 0;
    if (rising ? code >= last : code <= last)
        return static_cast<long>(high);
    return -1;
}

std::size_t TTableLookup::Bracket(std::int32_t code) const {
    // EndFor must have returned -1 for this code: its distance is then between 1 and the span less
    // 1, which the index covers.
    if (!FBracketOf.empty()) {
        const std::int32_t first = (*FCodes)[0];
        const bool rising = FCodes->back() >= first;
        return FBracketOf[static_cast<std::size_t>(rising ? std::int64_t{code} - first
                                                          : std::int64_t{first} - code)];
    }
    std::size_t low = 0;
    std::size_t high = FCodes->size() - 1;
    const bool rising = (*FCodes)[high] >= (*FCodes)[0];
    // Entry low is never beyond the code and entry high always is, even if codes in between run
    // back, so the two entries found hold different codes.
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        const std::int32_t middleCode = (*FCodes)[middle];
        if (rising ? middleCode <= code : middleCode >= code)
            low = middle;
        else
            high = middle;
    }
    return low;
}

// Each step is rounded to float on its own, in the C's order of evaluation; the C is
// compiled without contracting a product and a sum into one rounding.
float TTableLookup::TemperatureAt(std::size_t index) const {
    const float offset = static_cast<float>(index) * FStep;
    return FMin + offset;
}

float TTableLookup::Temperature(std::int32_t code) const {
    // This also keeps an empty table away from EndFor, where the size less 1 would wrap around.
    if (FCodes->size() < 2)
        return FMin;
    const long end = EndFor(code);
    if (end >= 0)
        return TemperatureAt(static_cast<std::size_t>(end));
    const std::size_t low = Bracket(code);
    const std::int32_t lowCode = (*FCodes)[low];
    const std::int32_t highCode = (*FCodes)[low + 1];
    if (lowCode == highCode)
        return TemperatureAt(low);
    // In a falling table both differences are negative and their signs cancel. With step 5 and
    // codes 300 and 200, code 260 gives 5 * -40 / -100 = 2 above the lower entry's temperature.
    const float scaled = FStep * static_cast<float>(code - lowCode);
    const float fraction = scaled / static_cast<float>(highCode - lowCode);
    return TemperatureAt(low) + fraction;
}

std::int32_t TTableLookup::CentiAt(std::size_t index) const {
    return FCenti.MinCenti + static_cast<std::int32_t>(index) * FCenti.StepCenti;
}

// Offset and span have the same sign, so the result takes the sign of the step alone and
// magnitudes suffice; the span must not be 0. Step 50, offset -30 and span -80 give (1500 + 40) /
// 80 = 19 for the exact 18.75.
std::int32_t TTableLookup::CentiFraction(std::int32_t offset, std::int32_t span) const {
    const std::int32_t step = FCenti.StepCenti;
    const auto magnitude = [](std::int32_t v) {
        return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    };
    const std::uint32_t n = magnitude(span);
    const std::uint32_t q = (magnitude(step) * magnitude(offset) + n / 2u) / n;
    return step < 0 ? -static_cast<std::int32_t>(q) : static_cast<std::int32_t>(q);
}

std::int16_t TTableLookup::TemperatureCenti(std::int32_t code) const {
    if (FCodes->size() < 2)
        return static_cast<std::int16_t>(FCenti.MinCenti);
    const long end = EndFor(code);
    if (end >= 0)
        return static_cast<std::int16_t>(CentiAt(static_cast<std::size_t>(end)));
    const std::size_t low = Bracket(code);
    const std::int32_t lowCode = (*FCodes)[low];
    const std::int32_t highCode = (*FCodes)[low + 1];
    if (lowCode == highCode)
        return static_cast<std::int16_t>(CentiAt(low));
    // The fraction is at most one step in size, so the sum stays between the hundredths of entries
    // low and low + 1.
    return static_cast<std::int16_t>(CentiAt(low) +
                                     CentiFraction(code - lowCode, highCode - lowCode));
}

}  // namespace quenlox
