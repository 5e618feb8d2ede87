#pragma once
// The true temperature of every ADC code of a contiguous range: the input from which the
// entries of a breakpoint or an indexed table are chosen.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenlox {

struct TCodeTemperatures {
    /// The lowest code of the range.
    std::int32_t FirstCode = 0;
    /// Temperatures[i]: the true temperature of the code FirstCode + i, in the result
    /// units; they may rise or fall with the code.
    std::vector<long double> Temperatures;

    std::size_t Count() const { return Temperatures.size(); }
    std::int32_t LastCode() const {
        return FirstCode + static_cast<std::int32_t>(Temperatures.size()) - 1;
    }
    bool Holds(std::int32_t code) const { return code >= FirstCode && code <= LastCode(); }
    long double At(std::int32_t code) const {
        return Temperatures[static_cast<std::size_t>(code - FirstCode)];
    }
};

}  // namespace quenlox
