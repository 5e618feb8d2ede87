/*
 * Decides for each character typed into a watched line edit whether the edit gets it, gets another
 * in its place or gets nothing. eventFilter passes on what is not a key press with a single
 * character; FilterKey puts the rest to ChartTempKeyPress. Returning true keeps the event from the
 * edit.
 */
#include "TemperatureKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include "CoreText.h"
#include "UiServices.h"
#include "util/KeyFilters.h"
#include "util/Messages.h"

namespace quenlox::app {

TTemperatureKeyFilter::TTemperatureKeyFilter(TUiServices& ui, char decimalSeparator,
                                             QObject* parent)
    : QObject(parent), FUi(ui), FDecimalSeparator(decimalSeparator) {}

void TTemperatureKeyFilter::Install(QLineEdit* edit) {
    edit->installEventFilter(this);
}

bool TTemperatureKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (edit == nullptr || typed.size() != 1)
        return QObject::eventFilter(watched, event);
    return FilterKey(edit, typed);
}

void TTemperatureKeyFilter::ShowRefusal(QLineEdit* edit, const QString& reason) {
    // Under the edit, where the eye is, until the next key or a few seconds pass.
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), reason, edit);
}

bool TTemperatureKeyFilter::FilterKey(QLineEdit* edit, const QString& typed) {
    const char16_t code = typed.at(0).unicode();
    // Has to come before the casts to char below, which are meant for ASCII codes only.
    if (code >= 128) {
        FUi.Beep();
        ShowRefusal(edit,
                    FromCoreText(msg::FillFields(msg::kKeyRefusedFormat, {ToCoreText(typed)})));
        return true;
    }
    // A typed key replaces the selection, so it will land at the selection's start and not at the
    // cursor.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const std::string text = ToCoreText(edit->text());
    const TKeyDecision decision =
        ChartTempKeyPress(static_cast<char>(code), text, caret, FDecimalSeparator);
    if (!decision.accept) {
        if (decision.beep)
            FUi.Beep();
        ShowRefusal(edit, FromCoreText(decision.reason));
        return true;
    }
    if (decision.key == static_cast<char>(code))
        return false;
    // insert also replaces a selection, as typing would; returning true then keeps the original
    // key from being added as well.
    edit->insert(QString(QChar(decision.key)));
    return true;
}

}  // namespace quenlox::app
