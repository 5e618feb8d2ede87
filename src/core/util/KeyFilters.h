#pragma once
// Key filters of the edits as pure functions of the key and the edit's state.

#include <string>
#include <string_view>

namespace quenlox {

/// Accepts the digits, "+" and "-" when the caret is at 0 or just after the exponent's
/// "e", one "e" or "E" after a digit while the text has none (1e5), the locale's separator
/// while the text has none, and every control key (code below 32).
bool NumericKeyFilter(char key, std::string_view text, int caretPosition, char decimalSeparator);

/// What a temperature edit does with a typed key.
struct TKeyDecision {
    bool accept = false;  ///< the key (possibly replaced) is typed
    char key = 0;         ///< the key to type when accepted
    bool beep = false;    ///< a refused key sounds the beep
    /// Why a refused key was not typed, for the user to read beside the edit.
    std::string reason;
};

/// "." and "," become the locale's separator; a second separator is refused without the
/// beep; other refused keys beep. Every refusal gives its reason.
TKeyDecision ChartTempKeyPress(char key, std::string_view text, int selectionStart,
                               char decimalSeparator);

/// Identifier box: letters and "_" always, digits once the box is not empty, each only
/// while the box holds fewer than 80 characters; control keys always.
bool IsIdentifierKey(char key, std::string_view text);

}  // namespace quenlox
