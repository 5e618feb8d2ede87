/*
 * Lays out an edit, a button and a result label, and turns an entered error target into a table
 * setting. The button and the Enter key both run ChooseStepExecute, which commits open edits,
 * clears the old result and reads the target inside the error guard. The flow's shape then
 * decides: ChooseStep works out a uniform step under a wait cursor, while ChooseSize has the flow
 * pick a size on a background job that can be cancelled. Both write to the step edit passed in
 * first and to the label after it.
 */
#include "TargetErrorBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "AccuracyFigures.h"
#include "AppException.h"
#include "AppLocale.h"
#include "BackgroundJob.h"
#include "OpenEdits.h"
#include "PageHelpers.h"
#include "ProgressBarForm.h"
#include "TemperatureKeyFilter.h"
#include "UiTexts.h"
#include "accuracy/AccuracyReport.h"
#include "flow/Flow.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"

namespace quenlox::app {

namespace {

constexpr int kTargetErrorHelpContext = 216;
constexpr int kChooseStepHelpContext = 217;
constexpr int kShownDigits = 4;

/// The wait cursor while a choice sweeps the table anew at every step it tries.
class TWaitCursor {
  public:
    // Qt keeps override cursors on a stack, so each one set needs one restore. The destructor
    // gives it on an exception too.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

TTargetErrorBox::TTargetErrorBox(quenlox::TQuenloxFlow& flow, TAppExceptionHandler& errors,
                                 QLineEdit* stepEdit, QWidget* parent)
    : QWidget(parent), FFlow(flow), FErrors(errors), FStep(stepEdit) {
    FTarget = new QLineEdit(this);
    Describe(FTarget, "EditTargetError", txt::kTargetErrorHint, kTargetErrorHelpContext);
    FChoose = new QPushButton(QString::fromUtf8(txt::kChooseStepButton), this);
    Describe(FChoose, "ButtonChooseStep", txt::kChooseStepButtonHint, kChooseStepHelpContext);
    FChosen = new QLabel(this);
    Describe(FChosen, "LabelChosenStep", nullptr, kChooseStepHelpContext);
    FChosen->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the edit all the spare width; the button keeps its own size.
    row->addWidget(FTarget, 1);
    row->addWidget(FChoose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(FChosen);

    FKeyFilter = new TTemperatureKeyFilter(errors.Ui(), LocaleDecimalSeparator(), this);
    FKeyFilter->Install(FTarget);
    connect(FChoose, &QPushButton::clicked, this, &TTargetErrorBox::ChooseStepExecute);
    connect(FTarget, &QLineEdit::returnPressed, this, &TTargetErrorBox::ChooseStepExecute);
}

void TTargetErrorBox::ShowShape() {
    struct TButton {
        const char* caption;
        const char* hint;
    };
    constexpr TButton kButtons[] = {{txt::kChooseStepButton, txt::kChooseStepButtonHint},
                                    {txt::kChooseEntriesButton, txt::kChooseEntriesButtonHint},
                                    {txt::kChooseShiftButton, txt::kChooseShiftButtonHint}};
    // The shape's value is the index, so the entries must stand in the order of TTableShape, and a
    // new shape needs an entry of its own.
    const TButton& button = kButtons[static_cast<int>(FFlow.Shape())];
    FChoose->setText(QString::fromUtf8(button.caption));
    FChoose->setToolTip(QString::fromUtf8(button.hint));
    FChosen->clear();
}

void TTargetErrorBox::ChooseStepExecute() {
    // Comes before the flow is asked for its shape and inputs, so that values still being edited
    // can count in the choice.
    CommitOpenEdits(this);
    // Cleared ahead of the guarded part: if reading the target or the choice throws, no earlier
    // result is left beside the new target.
    FChosen->clear();
    FErrors.Guard([this] {
        const long double target =
            StrToFloatAnySep(ToCoreText(FTarget->text()), FFlow.DecimalSeparator());
        if (FFlow.Shape() == TTableShape::tsUniform)
            ChooseStep(target);
        else
            ChooseSize(target);
    });
}

QString TTargetErrorBox::ErrorText(long double error) const {
    return FromCoreText(FormatGeneralWidth(error, 0, kShownDigits, FFlow.DecimalSeparator()));
}

void TTargetErrorBox::ChooseStep(long double target) {
    const char separator = FFlow.DecimalSeparator();
    TStepChoice choice;
    {
        // The inner scope ends the wait cursor before the step edit is changed and its handlers
        // run.
        const TWaitCursor wait;
        choice = ChooseStepForTargetError(
            AccuracyInputOf(FFlow.Thermistor(), FFlow.FormulaLines(), FFlow.ParameterSettings()),
            target);
    }
    // Written without the digit limit of ErrorText, as this text serves as input again while the
    // error is only read.
    FStep->setText(FromCoreText(FormatGeneral(choice.Step, separator)));
    FChosen->setText(QString::fromUtf8(txt::kChosenStepText)
                         .arg(FromCoreText(FormatGeneral(choice.Step, separator)),
                              ErrorText(choice.MaxError), ResultUnitsSymbol(FFlow.Configuration)));
}

void TTargetErrorBox::ChooseSize(long double target) {
    TProgressBarForm progress(this);
    // The background job writes this local through a reference, so it may be read only after
    // RunUntilCancelled has returned.
    const TShapedResult* chosen = nullptr;
    std::string cancelled;
    if (!RunUntilCancelled(
            progress,
            [&] {
                RunInBackground(progress, 0, 100, [&](const TProgressCallback& report) {
                    chosen = FFlow.ChooseTableShape(report, target);
                });
            },
            &cancelled)) {
        // Returning here leaves the step edit untouched.
        FChosen->setText(FromCoreText(cancelled));
        return;
    }
    // The size comes from the flow, which ChooseTableShape works on; the result it returns is used
    // for the error alone.
    const int size = FFlow.ShapeSize();
    FStep->setText(QString::number(size));
    const bool breakpoints = FFlow.Shape() == TTableShape::tsBreakpoints;
    // The first arg fills the lowest marker, %1, with the size, and the second fills %2 and %3
    // together: 40, 0.05 and a unit give "40 entries: largest error 0.05" and the unit.
    FChosen->setText(
        QString::fromUtf8(breakpoints ? txt::kChosenEntriesText : txt::kChosenShiftText)
            .arg(size)
            .arg(ErrorText(chosen != nullptr ? chosen->MaxError : 0),
                 ResultUnitsSymbol(FFlow.Configuration)));
}

}  // namespace quenlox::app
