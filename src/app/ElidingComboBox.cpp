/*
 * Draws the closed box with its chosen text cut to the width of the edit field, and keeps the tool
 * tip in step after each new choice and each resize.
 */
#include "ElidingComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace quenlox::app {

TElidingComboBox::TElidingComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, &TElidingComboBox::UpdateHint);
}

int TElidingComboBox::TextWidth() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
        .width();
}

QString TElidingComboBox::ShownText() const {
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, TextWidth());
}

void TElidingComboBox::UpdateHint() {
    // A tip that differs from the one set here last is saved first, or the next line would
    // overwrite it.
    if (toolTip() != FShownHint)
        FOwnHint = toolTip();
    FShownHint = ShownText() == currentText() ? FOwnHint : currentText();
    setToolTip(FShownHint);
}

void TElidingComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    UpdateHint();
}

void TElidingComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The shortened text goes into the style option alone, so currentText() stays whole.
    option.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace quenlox::app
