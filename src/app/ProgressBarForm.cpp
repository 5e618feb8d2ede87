#include "ProgressBarForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include "UiTexts.h"

namespace quenlox::app {

namespace {

constexpr QSize kClientSize(224, 65);

/// Lets the window system map and draw the window while the sweep holds the event loop;
/// user input stays queued until the sweep is over.
void FlushPainting() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TProgressBarForm::TProgressBarForm(QWidget* owner)
    : QWidget(owner != nullptr ? owner->window() : nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ProgressBarForm"));
    setWindowTitle(QString());
    setWindowModality(Qt::NonModal);
    setFixedSize(kClientSize);

    FLabel = new QLabel(QString::fromUtf8(txt::kProgressText), this);
    FLabel->setObjectName(QStringLiteral("Label1"));
    FLabel->move(8, 8);
    FLabel->adjustSize();

    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("ProgressBar"));
    FBar->setGeometry(8, 32, 209, 25);
    FBar->setRange(0, 100);
    FBar->setValue(0);
    if (owner != nullptr)
        CentreOn(owner->window());
}

void TProgressBarForm::CentreOn(const QWidget* owner) {
    const QRect frame = owner->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

void TProgressBarForm::ShowAndPaint() {
    show();
    repaint();
    FlushPainting();
}

void TProgressBarForm::SetPosition(int position) {
    const int clamped = qBound(0, position, 100);
    if (clamped == FBar->value())
        return;
    FBar->setValue(clamped);
    FBar->repaint();
    FlushPainting();
}

int TProgressBarForm::Position() const {
    return FBar->value();
}

}  // namespace quenlox::app
