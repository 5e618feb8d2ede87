#include "ProgressBarForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "UiTexts.h"

namespace quenlox::app {

namespace {

constexpr QSize kClientSize(224, 97);
/// Painting the bar costs about a millisecond: a few times a second is enough to show it
/// moving.
constexpr qint64 kRepaintIntervalMs = 250;

/// Lets the window system map and draw the window while work holds the event loop; user
/// input stays queued until the work is over.
void FlushPainting() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TProgressBarForm::TProgressBarForm(QWidget* owner)
    : QFrame(owner != nullptr ? owner->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("ProgressBarForm"));
    setWindowTitle(QString());
    setWindowModality(Qt::ApplicationModal);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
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

    FCancel = new QPushButton(QString::fromUtf8(txt::kProgressCancelButton), this);
    FCancel->setObjectName(QStringLiteral("ProgressCancelButton"));
    FCancel->setGeometry(kClientSize.width() / 2 - 40, 63, 80, 27);
    FCancel->setAutoDefault(false);
    // The flag is set before the signal, so slots already see it, and disabling the button
    // prevents a second click.
    connect(FCancel, &QPushButton::clicked, this, [this] {
        FCancelRequested = true;
        FCancel->setEnabled(false);
        emit Cancelled();
    });
    if (owner != nullptr)
        CentreOn(owner->window());
}

void TProgressBarForm::CentreOn(const QWidget* owner) {
    const QRect frame = owner->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

TProgressBarForm::~TProgressBarForm() {
    Thaw();
}

void TProgressBarForm::ShowAndPaint() {
    if (QWidget* beneath = parentWidget(); beneath != nullptr && beneath->updatesEnabled()) {
        FFrozen = beneath;
        beneath->setUpdatesEnabled(false);
    }
    show();
    repaint();
    FlushPainting();
    FSincePaint.start();
}

void TProgressBarForm::SetPosition(int position) {
    const int clamped = qBound(0, position, 100);
    if (clamped == FPosition)
        return;
    FPosition = clamped;
    // The bar paints itself at once when its value changes what it shows: a change within
    // the interval reaches it from the event loop, the last one of them only.
    if (FSincePaint.isValid() && FSincePaint.elapsed() < kRepaintIntervalMs) {
        if (!FBarUpdatePosted)
            QMetaObject::invokeMethod(this, &TProgressBarForm::UpdateBar, Qt::QueuedConnection);
        FBarUpdatePosted = true;
        return;
    }
    UpdateBar();
    FlushPainting();
    FSincePaint.start();
}

void TProgressBarForm::UpdateBar() {
    FBarUpdatePosted = false;
    FBar->setValue(FPosition);
}

namespace {

/// Whether the last progress window to close was the active window as it closed.
bool closedWhileActive = false;

}  // namespace

bool TProgressBarForm::LastClosedWhileActive() {
    return closedWhileActive;
}

void TProgressBarForm::hideEvent(QHideEvent* event) {
    closedWhileActive = isActiveWindow();
    Thaw();
    QFrame::hideEvent(event);
}

void TProgressBarForm::Thaw() {
    if (FFrozen)
        FFrozen->setUpdatesEnabled(true);
    FFrozen = nullptr;
}

int TProgressBarForm::Position() const {
    return FPosition;
}

}  // namespace quenlox::app
