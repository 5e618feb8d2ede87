#pragma once
// The one error type of the system. Every failure the user can see is raised as an
// Error carrying the system's own message text; the GUI shows it in its error box and
// the command line prints it to standard error.

#include <stdexcept>
#include <string>

namespace quenlox {

/// Where in a text (a formula) an error lies: 1-based line and column; 0 when unknown.
struct TTextPosition {
    int Line = 0;
    int Column = 0;
    bool Known() const { return Line > 0; }
};

/// "line:column", as messages name a place.
inline std::string PositionText(TTextPosition position) {
    return std::to_string(position.Line) + ":" + std::to_string(position.Column);
}

class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    /// An error about a place in the user's text; the message already names it for
    /// the user, the position lets an editor move its cursor there.
    Error(const std::string& message, TTextPosition position)
        : std::runtime_error(message), FPosition(position) {}
    const std::string message() const { return what(); }
    TTextPosition Position() const { return FPosition; }

  private:
    TTextPosition FPosition;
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
