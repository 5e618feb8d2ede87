/*
 * Lets the user replace a formula parameter's value with a standard one from a chosen series. A
 * click takes the name from the table's selected row, runs the search behind a progress window,
 * stores the result in the flow, shows it in the label and then emits ValueChosen. An event filter
 * on the table keeps the box shown or hidden along with it.
 */
#include "ValueChoiceBox.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <string>

#include "AppException.h"
#include "BackgroundJob.h"
#include "PageHelpers.h"
#include "ProgressBarForm.h"
#include "UiTexts.h"
#include "budget/StandardValues.h"
#include "flow/ChooseValue.h"
#include "flow/Flow.h"
#include "project/Project.h"
#include "util/RealFormat.h"

namespace quenlox::app {

namespace {

constexpr int kHelpContext = 244;
// The combo box is filled in this order, so its index is also the index into this array.
// kDefaultSeries counts the same way from 0, so a new entry before E96 must move it too.
constexpr TStandardSeries kSeries[] = {TStandardSeries::ssE12, TStandardSeries::ssE24,
                                       TStandardSeries::ssE48, TStandardSeries::ssE96,
                                       TStandardSeries::ssE192};
constexpr int kDefaultSeries = 3;  // E96, the usual 1 % resistors

}  // namespace

TValueChoiceBox::TValueChoiceBox(TQuenloxFlow& flow, TAppExceptionHandler& errors,
                                 QTableWidget* parameters, QWidget* parent)
    : QWidget(parent), FFlow(flow), FErrors(errors), FParameters(parameters) {
    FSeries = new QComboBox(this);
    Describe(FSeries, "ComboBoxValueSeries", txt::kChooseValueSeriesHint, kHelpContext);
    for (const TStandardSeries series : kSeries)
        FSeries->addItem(FromCoreText(std::string(StandardSeriesName(series))));
    FSeries->setCurrentIndex(kDefaultSeries);
    FChoose = new QPushButton(QString::fromUtf8(txt::kChooseValueButton), this);
    Describe(FChoose, "ButtonChooseValue", txt::kChooseValueButtonHint, kHelpContext);
    FChosen = new QLabel(this);
    Describe(FChosen, "LabelChosenValue", nullptr, kHelpContext);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FSeries);
    layout->addWidget(FChoose);
    layout->addWidget(FChosen, 1);
    // Starts explicitly hidden, so showing the parent does not reveal the box; only the table's
    // own show event does.
    setVisible(false);
    FParameters->installEventFilter(this);
    connect(FChoose, &QPushButton::clicked, this, &TValueChoiceBox::ChooseValueExecute);
}

bool TValueChoiceBox::eventFilter(QObject* watched, QEvent* event) {
    // ShowToParent and HideToParent come when the table itself is shown or hidden, not when the
    // whole page is, so switching pages leaves the box's state alone. The event is passed on, and
    // the table still handles it.
    if (watched == FParameters &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        setVisible(event->type() == QEvent::ShowToParent);
    return QWidget::eventFilter(watched, event);
}

bool TValueChoiceBox::ChooseInBackground(const std::string& name, TStandardSeries series,
                                         long double& value) {
    // The search reads this local project, not the flow. It and value are captured by reference,
    // so both must outlive the job.
    const TProject project = FFlow.CurrentProject();
    TProgressBarForm progress(this);
    std::string cancelled;
    if (RunUntilCancelled(
            progress,
            [&] {
                RunInBackground(progress, 0, 100, [&](const TProgressCallback&) {
                    value = ChooseStandardValue(project, {name, series});
                });
            },
            &cancelled))
        return true;
    FChosen->setText(FromCoreText(cancelled));
    return false;
}

void TValueChoiceBox::ChooseValueExecute() {
    FChosen->clear();
    if (FParameters->rowCount() == 0)
        return;
    // currentRow() is -1 when no row is current; the first row is used then.
    const int row = std::max(FParameters->currentRow(), 0);
    const std::string name = ToCoreText(FParameters->item(row, 0)->text());
    const TStandardSeries series = kSeries[FSeries->currentIndex()];
    FErrors.Guard([&] {
        long double value = 0;
        if (!ChooseInBackground(name, series, value))
            return;
        // The flow is set before the label and the signal, so listeners to ValueChosen read the
        // new value. Cancel or an exception before this point leaves the flow unchanged.
        FFlow.SetParameterValue(name, FormatSignificant(value, 17));
        std::string unit;
        for (const TFormulaParameter& parameter : FFlow.FormulaParameters())
            if (parameter.Name == name)
                unit = parameter.Unit;
        // This form of arg() fills all four places in one pass, so a "%2" inside a parameter name
        // stays as it is.
        FChosen->setText(QString::fromUtf8(txt::kChosenValueText)
                             .arg(FromCoreText(name),
                                  FromCoreText(FormatGeneral(value, FFlow.DecimalSeparator())),
                                  FromCoreText(unit),
                                  FromCoreText(std::string(StandardSeriesName(series)))));
        emit ValueChosen();
    });
}

}  // namespace quenlox::app
