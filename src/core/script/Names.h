#pragma once
// Case-insensitive name keys: every name of the language (keywords, variables, routines,
// library functions, types) compares without regard to case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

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
    /// The number of `name`, or -1.
    int Find(std::string_view name) const {
        if (!FIndex.empty()) {
            const auto it = FIndex.find(name);
            return it == FIndex.end() ? -1 : it->second;
        }
        if (FCount == 0)  // also no index: it starts once the entries are full
            return -1;
        return Find(name, KeyOf(name));
    }
    /// The same, with KeyOf(name) at hand.
    int Find(std::string_view name, std::uint32_t key) const {
        if (!FIndex.empty()) {
            const auto it = FIndex.find(name);
            return it == FIndex.end() ? -1 : it->second;
        }
        for (std::size_t i = 0; i < FCount; ++i)
            if (FFirst[i].Key == key && SameName(FFirst[i].Name(), name))
                return FFirst[i].Value;
        return -1;
    }
    bool Contains(std::string_view name) const { return Find(name) >= 0; }
    /// Adds a name not yet in the table.
    void Add(std::string_view name, int value) { Add(name, value, KeyOf(name)); }
    /// The same, with KeyOf(name) at hand.
    void Add(std::string_view name, int value, std::uint32_t key) {
        if (FCount < kLinearLimit) {
            FFirst[FCount++] = {name.data(), name.size(), value, key};
            return;
        }
        if (FIndex.empty())
            for (std::size_t i = 0; i < FCount; ++i)
                FIndex.emplace(FFirst[i].Name(), FFirst[i].Value);
        FIndex.emplace(name, value);
    }
    void Clear() {
        FCount = 0;
        FIndex.clear();
    }

    /// The same for names that differ only in case (clearing bit 5 maps a letter of
    /// either case to one byte); compared before the names, so that a search compares the
    /// text of hardly any name but the one it finds.
    static constexpr std::uint32_t KeyOf(std::string_view name) {
        std::uint32_t key = 0;
        for (char c : name) key = NextKey(key, c);
        return key;
    }
    /// The key of a name extended by `c`, for a scanner that keys a name as it reads it.
    static constexpr std::uint32_t NextKey(std::uint32_t key, char c) {
        return key * 31 + (static_cast<unsigned char>(c) & 0xDFu);
    }

  private:
    // Trivial, so that the unused entries cost no initialisation.
    struct TEntry {
        const char* Text;
        std::size_t Length;
        int Value;
        std::uint32_t Key;
        std::string_view Name() const { return {Text, Length}; }
    };
    static constexpr std::size_t kLinearLimit = 16;
    // In place, so that a table of a short formula costs no allocation.
    std::array<TEntry, kLinearLimit> FFirst;
    std::size_t FCount = 0;
    std::unordered_map<std::string_view, int, TNameHash, TNameEqual> FIndex;
};

}  // namespace quenlox::script
