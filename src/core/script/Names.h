#pragma once
// Case-insensitive name keys: every name of the language (keywords, variables, routines,
// library functions, types) compares without regard to case.

#include <cctype>
#include <cstddef>
#include <string_view>

namespace quenlox::script {

inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct TNameHash {
    std::size_t operator()(std::string_view name) const {
        std::size_t hash = 14695981039346656037ull;
        for (char c : name)
            hash = (hash ^ static_cast<std::size_t>(std::toupper(static_cast<unsigned char>(c)))) *
                   1099511628211ull;
        return hash;
    }
};

struct TNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};

}  // namespace quenlox::script
