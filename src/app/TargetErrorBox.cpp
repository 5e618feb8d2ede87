#include "TargetErrorBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppException.h"
#include "AppLocale.h"
#include "OpenEdits.h"
#include "PageHelpers.h"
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
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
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

void TTargetErrorBox::ChooseStepExecute() {
    CommitOpenEdits(this);
    FChosen->clear();
    FErrors.Guard([this] {
        const char separator = FFlow.DecimalSeparator();
        const long double target = StrToFloatAnySep(ToCoreText(FTarget->text()), separator);
        TStepChoice choice;
        {
            const TWaitCursor wait;
            choice =
                ChooseStepForTargetError(AccuracyInputOf(FFlow.Thermistor(), FFlow.FormulaLines(),
                                                         FFlow.ParameterSettings()),
                                         target);
        }
        FStep->setText(FromCoreText(FormatGeneral(choice.Step, separator)));
        FChosen->setText(
            QString::fromUtf8(txt::kChosenStepText)
                .arg(FromCoreText(FormatGeneral(choice.Step, separator)),
                     FromCoreText(FormatGeneralWidth(choice.MaxError, 0, kShownDigits, separator)),
                     QString::fromUtf8(FFlow.Configuration.ResultTemperatureUnits ==
                                               TTemperatureUnitsEnum::mFahrenheit
                                           ? txt::kAccuracyUnitsF
                                           : txt::kAccuracyUnitsC)));
    });
}

}  // namespace quenlox::app
