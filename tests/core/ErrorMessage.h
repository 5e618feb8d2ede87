#pragma once
// The message of the quenlox::Error an action raises, for (input, message) test rows.

#include <functional>
#include <string>

#include "util/Error.h"

namespace quenlox::testing {

/// What an action that raised nothing reports.
inline constexpr const char* kNoError = "<no error>";

inline std::string ErrorMessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return kNoError;
}

}  // namespace quenlox::testing
