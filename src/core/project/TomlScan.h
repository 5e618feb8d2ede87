#pragma once
// A light pass over a TOML text, apart from the parser: strings and comments are passed
// over, so that what stands outside them can be counted, and the key a place in the text
// belongs to can be named. Places are 1-based lines and columns counted in characters, as
// the parser reports them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "util/Error.h"

namespace quenlox {

/// Where the text's values pass `limit`, counting each "=", ",", "[", "{" and "." outside
/// strings and comments: at least as many as the values, arrays and tables a parser
/// makes of it. Nothing when the count stays within.
std::optional<TTextPosition> TomlValueLimitPassed(std::string_view text, std::size_t limit);

/// The dotted key of the value at `place`: the table header in effect, then the keys of
/// the inline tables around the place (arrays add nothing), ending with the key before
/// the nearest "=". Empty before the first key.
std::string TomlKeyAt(std::string_view text, TTextPosition place);

/// The place where the number that ends just before `place` begins (digits, signs,
/// points, exponents, underscores and the letters of 0x, 0o, 0b), or `place` when none
/// does.
TTextPosition TomlNumberStart(std::string_view text, TTextPosition place);

}  // namespace quenlox
