#pragma once
// Case-insensitive name keys: every name of the language (keywords, variables, routines,
// library functions, types) compares without regard to case.

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quenlox::script {

/// ASCII upper case; names are ASCII, and the C library's toupper would consult the locale.
inline char FoldName(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldName(a[i]) != FoldName(b[i]))
            return false;
    return true;
}

/// Byte-wise equality without a library call, for the short texts compared on every run.
inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

struct TNameHash {
    std::size_t operator()(std::string_view name) const {
        std::size_t hash = 14695981039346656037ull;
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(FoldName(c))) * 1099511628211ull;
        return hash;
    }
};

struct TNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};

/// Names to numbers, case-insensitive: searched in order for the few names of a formula,
/// hashed once there are more. The names are views; their text must outlive the table.
class TNameTable {
  public:
    TNameTable() { FEntries.reserve(kLinearLimit); }

    /// The number of `name`, or -1.
    int Find(std::string_view name) const {
        if (!FIndex.empty()) {
            const auto it = FIndex.find(name);
            return it == FIndex.end() ? -1 : it->second;
        }
        for (const auto& entry : FEntries)
            if (SameName(entry.first, name))
                return entry.second;
        return -1;
    }
    bool Contains(std::string_view name) const { return Find(name) >= 0; }
    /// Adds a name not yet in the table.
    void Add(std::string_view name, int value) {
        FEntries.emplace_back(name, value);
        if (!FIndex.empty()) {
            FIndex.emplace(name, value);
        } else if (FEntries.size() > kLinearLimit) {
            for (const auto& entry : FEntries) FIndex.emplace(entry.first, entry.second);
        }
    }
    void Clear() {
        FEntries.clear();
        FIndex.clear();
    }

  private:
    static constexpr std::size_t kLinearLimit = 16;
    std::vector<std::pair<std::string_view, int>> FEntries;
    std::unordered_map<std::string_view, int, TNameHash, TNameEqual> FIndex;
};

}  // namespace quenlox::script
