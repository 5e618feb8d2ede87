/*
 * Judges each typed character against the text the line edit already holds and swallows the key
 * event when it does not fit.
 */
#include "IdentifierKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "CoreText.h"
#include "UiServices.h"
#include "util/KeyFilters.h"

namespace quenlox::app {

bool TIdentifierKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (event->type() != QEvent::KeyPress || edit == nullptr)
        return QObject::eventFilter(watched, event);
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (typed.size() != 1)
        return QObject::eventFilter(watched, event);
    // The range check comes before the narrowing to char, so é (233) is refused without asking
    // IsIdentifierKey.
    const char16_t code = typed.at(0).unicode();
    // Control keys (below 32) reach IsIdentifierKey too, which lets them through.
    const bool accepted =
        code < 128 && IsIdentifierKey(static_cast<char>(code), ToCoreText(edit->text()));
    if (accepted)
        return false;
    FUi.Beep();
    return true;
}

}  // namespace quenlox::app
