#pragma once
// Running a shell command from a test and reading its exit status.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace quenlox::testing {

/// The command's exit status; -1 when it did not exit normally (a signal).
inline int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The text as one word for the shell, whatever quotes it holds.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace quenlox::testing
