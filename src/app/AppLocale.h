#pragma once
// The locale's decimal separator as the core takes it: one character.

#include <QLocale>

namespace quenlox::app {

/// QLocale().decimalPoint() when it is one ASCII character, else ".".
inline char LocaleDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 128)
        return static_cast<char>(point.at(0).unicode());
    return '.';
}

}  // namespace quenlox::app
