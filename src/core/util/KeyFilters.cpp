/*
 * Decides from the key, the edit's present text and the caret whether a typed key may go in.
 * ChartTempKeyPress first turns either decimal sign into the locale's separator and then lets
 * NumericKeyFilter judge the result; IsIdentifierKey follows rules of its own.
 */
#include "util/KeyFilters.h"

#include <algorithm>

#include "util/Messages.h"

namespace quenlox {

namespace {
bool IsControl(char key) {
    // Without the cast, a byte above 127 is negative where char is signed and would pass as a
    // control key.
    return static_cast<unsigned char>(key) < 32;
}
bool IsDigit(char key) {
    return key >= '0' && key <= '9';
}
bool IsExponent(char key) {
    return key == 'e' || key == 'E';
}
bool IsLetter(char key) {
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}
constexpr std::size_t kIdentifierLimit = 80;
}  // namespace

bool NumericKeyFilter(char key, std::string_view text, int caretPosition, char decimalSeparator) {
    if (IsControl(key) || IsDigit(key))
        return true;
    // A negative caret counts as 0, and the next line cuts one beyond the end to the text's
    // length.
    const auto caret = static_cast<std::size_t>(std::max(caretPosition, 0));
    const std::string_view before = text.substr(0, std::min(caret, text.size()));
    // With "1e" and the caret at 2 a sign is accepted, giving 1e-; with the caret at 1 it is
    // refused.
    if (key == '-' || key == '+')
        return before.empty() || IsExponent(before.back());
    if (IsExponent(key))
        return text.find_first_of("eE") == std::string_view::npos &&
               std::any_of(before.begin(), before.end(), IsDigit);
    return key == decimalSeparator && text.find(decimalSeparator) == std::string_view::npos;
}

TKeyDecision ChartTempKeyPress(char key, std::string_view text, int selectionStart,
                               char decimalSeparator) {
    if (key == '.' || key == ',') {
        key = decimalSeparator;
        // Checked before the filter, which would refuse the key too, but with the beep and the
        // general reason.
        if (text.find(decimalSeparator) != std::string_view::npos)
            return {false, key, false, std::string(msg::kKeySecondSeparator)};
    }
    if (!NumericKeyFilter(key, text, selectionStart, decimalSeparator))
        return {false, key, true, msg::FillFields(msg::kKeyRefusedFormat, {std::string(1, key)})};
    return {true, key, false, {}};
}

bool IsIdentifierKey(char key, std::string_view text) {
    if (IsControl(key))
        return true;
    const bool accepted = IsLetter(key) || key == '_' || (!text.empty() && IsDigit(key));
    return accepted && text.size() < kIdentifierLimit;
}

}  // namespace quenlox
