#pragma once
// The element types a generated table can have, smallest first.

#include <cstdint>
#include <string_view>

namespace quenlox {

/// Element type of the generated table; the choice rule is ChooseElementType.
enum class TCType : std::uint8_t {
    ctChar = 0,
    ctByte = 1,
    ctInt = 2,
    ctWord = 3,
    ctLong = 4,
    ctDword = 5
};

/// Number of element types, and their texts in the generated code, indexed by TCType.
inline constexpr int kElementTypeCount = 6;
inline constexpr std::string_view ElementTypeNames[kElementTypeCount] = {"CHAR", "BYTE", "INT",
                                                                         "WORD", "LONG", "DWORD"};
/// The fixed-width C type of each element type, as the generated headers map them.
inline constexpr std::string_view ElementCTypeNames[kElementTypeCount] = {
    "int8_t", "uint8_t", "int16_t", "uint16_t", "int32_t", "uint32_t"};

}  // namespace quenlox
