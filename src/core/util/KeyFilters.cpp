/*
 * Decides from the key, the edit's text and the caret alone whether a typed character is accepted;
 * the temperature filter first maps the separator and then asks the numeric filter.
 */
#include "util/KeyFilters.h"

namespace quenlox {

namespace {
bool IsControl(char key) {
    // Where char is signed, codes from 128 up are negative; the cast keeps them from passing as
    // control keys.
    return static_cast<unsigned char>(key) < 32;
}
bool IsDigit(char key) {
    return key >= '0' && key <= '9';
}
bool IsLetter(char key) {
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}
constexpr std::size_t kIdentifierLimit = 80;
}  // namespace

bool NumericKeyFilter(char key, std::string_view text, int caretPosition, char decimalSeparator) {
    if (IsControl(key) || IsDigit(key))
        return true;
    if (caretPosition == 0 && (key == '-' || key == '+'))
        return true;
    return key == decimalSeparator && text.find(decimalSeparator) == std::string_view::npos;
}

TKeyDecision ChartTempKeyPress(char key, std::string_view text, int selectionStart,
                               char decimalSeparator) {
    if (key == '.' || key == ',') {
        key = decimalSeparator;
        // Tested after the replacement, so with separator ',' and text "1,5" a typed '.' is
        // dropped without a beep.
        if (text.find(decimalSeparator) != std::string_view::npos)
            return {false, key, false};
    }
    if (!NumericKeyFilter(key, text, selectionStart, decimalSeparator))
        return {false, key, true};
    return {true, key, false};
}

bool IsIdentifierKey(char key, std::string_view text) {
    if (IsControl(key))
        return true;
    const bool accepted = IsLetter(key) || key == '_' || (!text.empty() && IsDigit(key));
    return accepted && text.size() < kIdentifierLimit;
}

}  // namespace quenlox
