#pragma once
// Texts cut into their parts, for tests that read lines and fields of an output.

#include <sstream>
#include <string>
#include <vector>

namespace quenlox::testing {

/// The parts between the separators; a last empty part (text ending in one) is dropped.
inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

}  // namespace quenlox::testing
