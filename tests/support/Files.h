#pragma once
// Whole files as bytes, for tests that prepare inputs and compare outputs.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quenlox::testing {

/// The file's bytes; empty when it cannot be opened.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Replaces the file with exactly these bytes.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace quenlox::testing
