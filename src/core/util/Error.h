#pragma once
// The one error type of the system. Every failure the user can see is raised as an
// Error carrying the system's own message text; the GUI shows it in its error box and
// the command line prints it to standard error.

#include <stdexcept>
#include <string>

namespace quenlox {

class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    const std::string message() const { return what(); }
};

/// Raises the assertion error "Assertion failure" naming the source file and line,
/// as the run time reports a failed assertion: "Assertion failure (file, line N)".
[[noreturn]] void RaiseAssertion(const char* message, const char* file, int line);

}  // namespace quenlox

/// Checks an internal contract; on failure raises the assertion error with the text
/// given, the source file and the line.
#define QUENLOX_ASSERT(condition, message)                          \
    do {                                                            \
        if (!(condition))                                           \
            ::quenlox::RaiseAssertion(message, __FILE__, __LINE__); \
    } while (0)
