#pragma once
// Case-insensitive name keys: every name of the language (keywords, variables, routines,
// library functions, types) compares without regard to case.

#include <cstddef>
#include <string_view>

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

}  // namespace quenlox::script
