/*
 * Builds the wizard page on which the formula, the ADC and the temperature sweep are entered, and
 * passes what is entered to the flow object. Change handlers store the new value there and drop
 * range results that no longer match their inputs. The explicit range check and the work at Next
 * run in the background behind a progress window, and messages raised meanwhile are collected
 * under a lock and shown later. An error travels outward in layers: its place in the formula is
 * marked, the range labels are settled, the collected messages are shown, and the Guard around the
 * command receives it.
 */
#include "FormulaPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>
#include <string>

#include "ActionList.h"
#include "AppException.h"
#include "AppLocale.h"
#include "BackgroundJob.h"
#include "CircuitControls.h"
#include "OpenEdits.h"
#include "PageHelpers.h"
#include "ProgressBarForm.h"
#include "ScriptAdvMemo.h"
#include "TargetErrorBox.h"
#include "TemperatureKeyFilter.h"
#include "UiTexts.h"
#include "ValueChoiceBox.h"
#include "WorkingPath.h"
#include "codegen/TableShape.h"
#include "flow/Flow.h"
#include "flow/SelectorItems.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/StopToken.h"

namespace quenlox::app {

namespace {

constexpr int kPageHelpContext = 185;
constexpr int kLeftColumnWidth = 250;
const QColor kWarningColour(255, 0, 0);
/// The share of the progress bar for the range check, the sweep and the generators; the
/// rest is for filling page 3's views.
constexpr int kSweepShare = 80;
constexpr const char* kInvalidFieldStyle = "QLineEdit { border: 2px solid red; }";
constexpr int kStepHelpContext = 118;
constexpr int kShapeHelpContext = 245;

// The items keep the array's order, and other code reads meaning from the index: the shape list's
// index, for one, is cast straight to TTableShape.
template <std::size_t N>
QComboBox* NewDropDown(const char* const (&items)[N], QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const char* item : items) box->addItem(QString::fromUtf8(item));
    return box;
}

QLabel* NewLabel(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

/// A field's label, whose access key reaches the field.
QLabel* FieldLabel(const char* text, QWidget* field, QWidget* parent) {
    QLabel* label = NewLabel(text, parent);
    label->setBuddy(field);
    return label;
}

QStringList ToLines(const std::vector<std::string>& lines) {
    QStringList result;
    result.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) result.append(FromCoreText(line));
    return result;
}

void SetTextColour(QLabel* label, bool red) {
    QPalette palette = label->palette();
    // The normal colour comes from the parent's palette, because the label's own palette may still
    // hold the red of an earlier call.
    palette.setColor(
        QPalette::WindowText,
        red ? kWarningColour : label->parentWidget()->palette().color(QPalette::WindowText));
    label->setPalette(palette);
}

}  // namespace

TFormulaPage::TFormulaPage(quenlox::TQuenloxFlow& flow, TActionList& actions,
                           TAppExceptionHandler& errors, QWidget* parent)
    : TWizardPage(parent), FFlow(flow), FActions(actions), FErrors(errors) {
    setObjectName(QStringLiteral("WizardEnterParametersPage"));
    setProperty(kHelpContextProperty, kPageHelpContext);
    // The controls get their default values before ConnectControls runs, so setting the defaults
    // calls no change handler. ShowFormulaFromFlow comes after the connections, so the text it
    // sets also passes through SendFormulaToFlow.
    BuildControls();
    ConnectActions();
    ConnectControls();
    ShowFormulaFromFlow();
    // The sweep runs on a worker thread: its messages are collected there and shown
    // together once the command is over, so no box per row holds up the sweep.
    FFlow.SetMessageHandler([this](const std::string& message) {
        const std::lock_guard<std::mutex> lock(FMessagesLock);
        FFormulaMessages.append(FromCoreText(message));
    });
}

int TFormulaPage::PageHelpContext() const {
    return kPageHelpContext;
}

// The order of building matters. BuildOutputRangeGroup makes the button from which the tab chain
// starts, and FCircuit has to exist before its parameter table is laid out and handed to
// FValueChoice.
void TFormulaPage::BuildControls() {
    // A least width keeps the column still when the wrapped warning appears.
    auto* leftColumn = new QWidget(this);
    leftColumn->setMinimumWidth(kLeftColumnWidth);
    auto* left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(BuildAdcGroup());
    left->addWidget(BuildTemperatureGroup());
    left->addWidget(BuildOutputRangeGroup());
    left->addStretch();

    FEditor = new TScriptAdvMemo(this);
    Describe(FEditor, "ScriptAdvMemo", txt::kFormulaEditorHint, 105);
    FCircuit = new TCircuitControls(FFlow, FErrors, this);
    auto* rightColumn = new QWidget(this);
    auto* right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(BuildReservedVariablesGroup());
    right->addWidget(BuildFormulaToolBar());
    // The circuit's description is long: it has a row of its own, as wide as the column.
    auto* circuitRow = new QHBoxLayout;
    circuitRow->addWidget(FCircuit->CircuitLabel());
    circuitRow->addWidget(FCircuit->CircuitBox(), 1);
    right->addLayout(circuitRow);
    right->addWidget(FEditor, 1);
    right->addWidget(FCircuit->ParameterTable());
    FValueChoice = new TValueChoiceBox(FFlow, FErrors, FCircuit->ParameterTable(), this);
    right->addWidget(FValueChoice);

    // Extra room goes to the editor; the splitter lets the user widen the left column.
    QSplitter* columns = NewSplitter(Qt::Horizontal, this, "SplitterFormulaPage",
                                     {{leftColumn, 0}, {rightColumn, 1}});
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(columns);

    // Tab follows the layout: the left column, then the toolbar above the editor.
    QWidget* previous = FCheckRangeButton;
    for (QToolButton* button :
         FToolBar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // QToolBar keeps an extension button of its own among its direct children. The name prefix
        // given in BuildFormulaToolBar picks out the command buttons.
        if (!button->objectName().startsWith(QStringLiteral("ToolButton")))
            continue;
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, FCircuit->CircuitBox());
    setTabOrder(FCircuit->CircuitBox(), FEditor);
    setTabOrder(FEditor, FCircuit->ParameterTable());
}

QGroupBox* TFormulaPage::BuildAdcGroup() {
    auto* group = new QGroupBox(QString::fromUtf8(txt::kAdcGroupCaption), this);
    Describe(group, "GroupBoxADCSettings", txt::kAdcGroupHint, 109);
    FADCResolution = new QComboBox(group);
    // There is one item per bit count, so item i stands for kMinAdcBits + i.
    // ComboBoxADCSettingsChange later hands the index to AdcBitsOfItem, which relies on this
    // order.
    for (int bits = quenlox::kMinAdcBits; bits <= quenlox::kMaxAdcBits; ++bits)
        FADCResolution->addItem(QString::fromUtf8(txt::kResolutionItemFormat).arg(bits));
    Describe(FADCResolution, "ComboBoxADCResolution", txt::kResolutionHint, 115);
    FADCResolution->setCurrentIndex(txt::kResolutionDefaultIndex);
    FADCType = NewDropDown(txt::kAdcTypeItems, group);
    Describe(FADCType, "ComboBoxADCType", txt::kAdcTypeHint, 116);
    auto* form = new QFormLayout(group);
    form->addRow(FieldLabel(txt::kResolutionLabel, FADCResolution, group), FADCResolution);
    form->addRow(FieldLabel(txt::kAdcTypeLabel, FADCType, group), FADCType);
    return group;
}

QGroupBox* TFormulaPage::BuildTemperatureGroup() {
    auto* group = new QGroupBox(QString::fromUtf8(txt::kTemperatureGroupCaption), this);
    Describe(group, "GroupBoxTemperature", txt::kTemperatureGroupHint, 106);
    FTempMin = new QLineEdit(QString::fromUtf8(txt::kTempMinText), group);
    Describe(FTempMin, "EditTempMin", txt::kTempMinHint, 119);
    FTempMax = new QLineEdit(QString::fromUtf8(txt::kTempMaxText), group);
    Describe(FTempMax, "EditTempMax", txt::kTempMaxHint, 120);
    // The shape comes before the field it gives a meaning, also for Tab.
    FShape = NewDropDown(txt::kShapeItems, group);
    Describe(FShape, "ComboBoxTableShape", txt::kShapeHint, kShapeHelpContext);
    FTempStep = new QLineEdit(QString::fromUtf8(txt::kTempStepText), group);
    Describe(FTempStep, "EditTempStep", txt::kTempStepHint, kStepHelpContext);
    FResultUnits = NewDropDown(txt::kUnitsItems, group);
    Describe(FResultUnits, "ComboBoxResultTemperatureUnits", txt::kUnitsHint, 117);
    FSweepStatus = new QLabel(group);
    Describe(FSweepStatus, "LabelSweepStatus", nullptr, 0);
    FSweepStatus->setWordWrap(true);
    SetTextColour(FSweepStatus, true);
    auto* form = new QFormLayout(group);
    form->addRow(FieldLabel(txt::kTempMinLabel, FTempMin, group), FTempMin);
    form->addRow(FieldLabel(txt::kTempMaxLabel, FTempMax, group), FTempMax);
    form->addRow(FieldLabel(txt::kShapeLabel, FShape, group), FShape);
    // This label is kept in a member, unlike its neighbours, because ShowShapeFields changes its
    // text with the table's shape.
    FTempStepLabel = FieldLabel(txt::kTempStepLabel, FTempStep, group);
    form->addRow(FTempStepLabel, FTempStep);
    form->addRow(FieldLabel(txt::kUnitsLabel, FResultUnits, group), FResultUnits);
    auto* targetLabel = NewLabel(txt::kTargetErrorLabel, group);
    FTarget = new TTargetErrorBox(FFlow, FErrors, FTempStep, group);
    form->addRow(targetLabel, FTarget);
    // The label's access key reaches the field for the target, not the box around it.
    targetLabel->setBuddy(FTarget->TargetField());
    form->addRow(FSweepStatus);
    return group;
}

QGroupBox* TFormulaPage::BuildOutputRangeGroup() {
    auto* group = new QGroupBox(QString::fromUtf8(txt::kOutputRangeGroupCaption), this);
    Describe(group, "GroupBoxOutputRange", txt::kOutputRangeGroupHint, 132);
    FNadcMin = NewLabel(txt::kNadcMinText, group);
    Describe(FNadcMin, "LblNadcMin", txt::kNadcMinHint, 133);
    FNadcMax = NewLabel(txt::kNadcMaxText, group);
    Describe(FNadcMax, "LblNadcMax", txt::kNadcMaxHint, 134);
    FRangeWarning = new QLabel(group);
    Describe(FRangeWarning, "LabelRangeWarning", nullptr, 0);
    FRangeWarning->setWordWrap(true);
    // Two lines of height are reserved even while the text is short, so a warning that wraps once
    // does not push the button down.
    FRangeWarning->setMinimumHeight(2 * FRangeWarning->fontMetrics().height());
    FCheckRangeButton = new QPushButton(QString::fromUtf8(txt::kCheckRangeButton), group);
    Describe(FCheckRangeButton, "BitBtn2", txt::kCheckRangeButtonHint, 135);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(FNadcMin);
    layout->addWidget(FNadcMax);
    layout->addWidget(FRangeWarning);
    layout->addWidget(FCheckRangeButton, 0, Qt::AlignHCenter);
    return group;
}

QGroupBox* TFormulaPage::BuildReservedVariablesGroup() {
    auto* group = new QGroupBox(QString::fromUtf8(txt::kReservedGroupCaption), this);
    Describe(group, "GroupBoxReservedVariables", txt::kReservedGroupHint, 123);
    FADCMin = NewLabel(txt::kADCMinText, group);
    Describe(FADCMin, "lblADCMin", txt::kADCMinHint, 124);
    FADCMax = NewLabel(txt::kADCMaxText, group);
    Describe(FADCMax, "lblADCMax", txt::kADCMaxHint, 125);
    // Rt, Nadc and Tk on the left; the coefficients and the ADC range on the right.
    constexpr int kCells[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
    auto* grid = new QGridLayout(group);
    // Label i goes into kCells[i], so that table needs a cell for each entry of kReservedLabels.
    // Rows 2 and 3 of the right column are left for the two ADC range labels.
    for (std::size_t i = 0; i < std::size(txt::kReservedLabels); ++i) {
        const txt::TFixedLabel& fixed = txt::kReservedLabels[i];
        QLabel* label = NewLabel(fixed.text, group);
        Describe(label, nullptr, fixed.hint, fixed.helpContext);
        grid->addWidget(label, kCells[i][0], kCells[i][1]);
    }
    grid->addWidget(FADCMin, 2, 1);
    grid->addWidget(FADCMax, 3, 1);
    return group;
}

QToolBar* TFormulaPage::BuildFormulaToolBar() {
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ActionToolBar1"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct TItem {
        const char* action;
        const char* caption;
        bool iconOnly;
        QStyle::StandardPixmap icon;
    };
    const TItem items[] = {
        {"NewPreset", txt::kNewPresetItem, true, QStyle::SP_FileIcon},
        {"LoadPreset", txt::kLoadPresetItem, true, QStyle::SP_DialogOpenButton},
        {"SaveAsPreset", txt::kSaveAsPresetItem, false, QStyle::SP_DialogSaveButton},
        {"CheckSyntax", txt::kCheckSyntaxItem, false, QStyle::SP_DialogApplyButton}};
    for (const TItem& item : items) {
        QAction* action = FActions.Action(QString::fromUtf8(item.action));
        // An icon the action already has is kept; the style's standard icon is the fallback.
        if (action->icon().isNull())
            action->setIcon(style()->standardIcon(item.icon));
        auto* button = new QToolButton(FToolBar);
        button->setObjectName(QStringLiteral("ToolButton") + QString::fromUtf8(item.action));
        // The tool button shows the icon text; its "&" makes the access key.
        action->setIconText(QString::fromUtf8(item.caption));
        button->setDefaultAction(action);
        button->setToolTip(action->toolTip());
        // A button added with addWidget does not take over the toolbar's button style, so each one
        // is given its own here.
        button->setToolButtonStyle(item.iconOnly ? Qt::ToolButtonIconOnly
                                                 : Qt::ToolButtonTextBesideIcon);
        FToolBar->addWidget(button);
    }
    return FToolBar;
}

void TFormulaPage::ConnectActions() {
    connect(FActions.Action(QStringLiteral("NewPreset")), &QAction::triggered, this,
            &TFormulaPage::NewPresetExecute);
    connect(FActions.Action(QStringLiteral("LoadPreset")), &QAction::triggered, this,
            &TFormulaPage::LoadPresetExecute);
    connect(FActions.Action(QStringLiteral("SaveAsPreset")), &QAction::triggered, this,
            &TFormulaPage::SaveAsPresetExecute);
    connect(FActions.Action(QStringLiteral("CheckSyntax")), &QAction::triggered, this,
            &TFormulaPage::CheckSyntaxExecute);
    QAction* checkRange = FActions.Action(QStringLiteral("CheckRange"));
    connect(checkRange, &QAction::triggered, this, &TFormulaPage::CheckRangeExecute);
    // The button triggers the shared action instead of calling the handler, so a click and other
    // uses of the action take the same path.
    connect(FCheckRangeButton, &QPushButton::clicked, checkRange, &QAction::trigger);
}

void TFormulaPage::ConnectControls() {
    FKeyFilter = new TTemperatureKeyFilter(FErrors.Ui(), LocaleDecimalSeparator(), this);
    for (QLineEdit* edit : {FTempMin, FTempMax, FTempStep}) FKeyFilter->Install(edit);
    connect(FTempMin, &QLineEdit::textChanged, this,
            [this] { SweepFieldChange(quenlox::TSweepField::sfMinimum); });
    connect(FTempMax, &QLineEdit::textChanged, this,
            [this] { SweepFieldChange(quenlox::TSweepField::sfMaximum); });
    // The step field has a handler of its own because its text means a step or a table size,
    // depending on the shape.
    connect(FTempStep, &QLineEdit::textChanged, this, &TFormulaPage::StepFieldChange);
    connect(FShape, &QComboBox::currentIndexChanged, this, &TFormulaPage::ComboBoxShapeChange);
    // textEdited is emitted for the user's typing and not for setText, unlike textChanged. A range
    // written by PageEntered or by a change of units is therefore stored by the handlers above
    // without being marked as typed.
    for (QLineEdit* end : {FTempMin, FTempMax})
        connect(end, &QLineEdit::textEdited, this, [this] { FFlow.MarkSweepRangeTyped(); });
    connect(FADCResolution, &QComboBox::currentIndexChanged, this,
            &TFormulaPage::ComboBoxADCSettingsChange);
    connect(FADCType, &QComboBox::currentIndexChanged, this,
            &TFormulaPage::ComboBoxADCSettingsChange);
    connect(FResultUnits, &QComboBox::currentIndexChanged, this,
            &TFormulaPage::ComboBoxResultTemperatureUnitsChange);
    connect(FEditor, &QPlainTextEdit::textChanged, this, &TFormulaPage::SendFormulaToFlow);
    connect(FCircuit, &TCircuitControls::FormulaReplaced, this, &TFormulaPage::ShowFormulaFromFlow);
    connect(FCircuit, &TCircuitControls::ParameterValueChanged, this,
            [this] { ForgetStaleRangeLabels(); });
    connect(FValueChoice, &TValueChoiceBox::ValueChosen, this, [this] {
        FCircuit->ShowFormulaState();
        ForgetStaleRangeLabels();
    });
}

// Looks for the part number's field by object name in the whole window, since it is not a control
// of this page. If there is no such field, the default text of that box is used.
QString TFormulaPage::PartNumberBoxText() const {
    if (const auto* box = window()->findChild<QLineEdit*>(QStringLiteral("EditPartNum")))
        return box->text();
    return QString::fromUtf8(txt::kPartNumBoxText);
}

// Runs on each change of the editor's text, whether typed or set by SetLines, and hands over the
// whole formula rather than the difference.
void TFormulaPage::SendFormulaToFlow() {
    std::vector<std::string> lines;
    for (const QString& line : FEditor->Lines()) lines.push_back(ToCoreText(line));
    FFlow.SetFormulaLines(std::move(lines));
    FCircuit->ShowFormulaState();
    ForgetStaleRangeLabels();
}

void TFormulaPage::ShowFormulaFromFlow() {
    FEditor->SetLines(ToLines(FFlow.FormulaLines()));
    // Clearing the flag after the text is set makes this formula the starting point:
    // MayReplaceFormula asks only when it has been edited since.
    FEditor->document()->setModified(false);
    FCircuit->ShowFormulaState();
}

QLineEdit* TFormulaPage::SweepEdit(quenlox::TSweepField field) const {
    switch (field) {
        case quenlox::TSweepField::sfMinimum:
            return FTempMin;
        case quenlox::TSweepField::sfMaximum:
            return FTempMax;
        // The step leaves the switch for the return below it, so the function has a result on
        // every path.
        case quenlox::TSweepField::sfStep:
            break;
    }
    return FTempStep;
}

// Only a valid value reaches the flow. While the text is invalid, for example half typed, the flow
// is left with the value it had, and the field is marked with the reader's message.
// CheckSweepFields therefore looks at the texts again at Next.
void TFormulaPage::SweepFieldChange(quenlox::TSweepField field) {
    QLineEdit* edit = SweepEdit(field);
    const quenlox::TSweepFieldValue value =
        quenlox::ReadSweepField(field, ToCoreText(edit->text()), LocaleDecimalSeparator());
    if (value.Valid) {
        if (field == quenlox::TSweepField::sfMinimum)
            FFlow.SetSweepMin(value.Value);
        else if (field == quenlox::TSweepField::sfMaximum)
            FFlow.SetSweepMax(value.Value);
        else
            FFlow.SetSweepStep(value.Value);
    }
    MarkSweepField(field, value.Valid ? QString() : FromCoreText(value.Message));
}

// An empty message means that the field is valid. Each field has its own slot, indexed by the
// enum, so correcting one field does not wipe out the message of another.
void TFormulaPage::MarkSweepField(quenlox::TSweepField field, const QString& message) {
    QLineEdit* edit = SweepEdit(field);
    FSweepFieldMessages[static_cast<int>(field)] = message;
    edit->setProperty("invalid", !message.isEmpty());
    edit->setStyleSheet(message.isEmpty() ? QString() : QString::fromUtf8(kInvalidFieldStyle));
    ShowSweepStatus();
    ForgetStaleRangeLabels();
}

// One edit serves two purposes. For a uniform table its text is the temperature step; for the
// other shapes it is the table's size. Both use the message slot of sfStep, so a switch of meaning
// leaves no second message behind.
void TFormulaPage::StepFieldChange() {
    if (FFlow.Shape() == quenlox::TTableShape::tsUniform) {
        SweepFieldChange(quenlox::TSweepField::sfStep);
        return;
    }
    MarkSweepField(quenlox::TSweepField::sfStep, SizeFieldChange());
}

// Turns the flow's exception into a return value: empty when the size was accepted, otherwise the
// error's text. The caller can then mark the field as it does for a bad temperature, and no error
// box interrupts the typing.
QString TFormulaPage::SizeFieldChange() {
    try {
        FFlow.SetShapeSizeText(ToCoreText(FTempStep->text()));
    } catch (const quenlox::Error& error) {
        return FromCoreText(error.what());
    }
    return {};
}

void TFormulaPage::ShowShapeFields() {
    const quenlox::TTableShape shape = FFlow.Shape();
    {
        // Without the blocker, a changed index would run ComboBoxShapeChange, which calls this
        // method again.
        const QSignalBlocker blocker(FShape);
        FShape->setCurrentIndex(static_cast<int>(shape));
    }
    struct TSizeField {
        const char* label;
        const char* hint;
        int helpContext;
    };
    // Indexed by the numeric value of TTableShape, so the rows have to follow the order of the
    // enum, as the items of the drop-down list do.
    constexpr TSizeField kFields[] = {
        {txt::kTempStepLabel, txt::kTempStepHint, kStepHelpContext},
        {txt::kEntriesLabel, txt::kEntriesHint, kShapeHelpContext},
        {txt::kIndexShiftLabel, txt::kIndexShiftHint, kShapeHelpContext}};
    const TSizeField& field = kFields[static_cast<int>(shape)];
    FTempStepLabel->setText(QString::fromUtf8(field.label));
    Describe(FTempStep, nullptr, field.hint, field.helpContext);
    // Changing the text runs StepFieldChange, which asks the flow for the shape. The flow already
    // holds the new shape by now, so the text is stored with its new meaning and the field's mark
    // is renewed.
    FTempStep->setText(shape == quenlox::TTableShape::tsUniform
                           ? FromCoreText(FFlow.SweepView().TempStepText)
                           : QString::number(FFlow.ShapeSize()));
    FTarget->ShowShape();
}

void TFormulaPage::ComboBoxShapeChange() {
    FErrors.Guard([this] {
        // The flow has to get the shape first, because ShowShapeFields takes the label, the hint
        // and the number it shows from there.
        FFlow.SetShape(static_cast<quenlox::TTableShape>(FShape->currentIndex()));
        ShowShapeFields();
    });
}

// Shows one message at a time, the first one found in the order of the array. With two bad fields,
// the second message appears once the first field is corrected.
void TFormulaPage::ShowSweepStatus() {
    QString status;
    for (const QString& message : FSweepFieldMessages)
        if (status.isEmpty() && !message.isEmpty())
            status = FinalStopText(message);
    FSweepStatus->setText(status);
}

void TFormulaPage::ClearNadcLabels() {
    FNadcMin->setText(QString::fromUtf8(txt::kNadcMinText));
    FNadcMax->setText(QString::fromUtf8(txt::kNadcMaxText));
    SetTextColour(FNadcMin, false);
    SetTextColour(FNadcMax, false);
    FRangeWarning->setText(FromCoreText(std::string(quenlox::msg::kNoRangeWarning)));
    SetTextColour(FRangeWarning, false);
    // The recorded inputs go together with the results. If they stayed, ForgetStaleRangeLabels
    // could later take the initial texts for the outcome of a check.
    FRangeLabelsInputs.reset();
}

// Results stay as long as the inputs recorded with them equal the flow's current ones, so handlers
// may call this after any change. Once cleared, the labels do not come back when the old value is
// typed again, because the record is gone too; a new check is needed.
void TFormulaPage::ForgetStaleRangeLabels() {
    if (FRangeLabelsInputs && *FRangeLabelsInputs == quenlox::RangeCheckInputsOf(FFlow))
        return;
    ClearNadcLabels();
}

// Runs `body` and, when its error carries a known place, moves the cursor there and marks the
// line. The error is thrown on in either case, because the callers outside this layer still have
// to settle the labels and report it.
void TFormulaPage::ShowFormulaErrorPlace(const std::function<void()>& body) {
    try {
        body();
    } catch (const quenlox::Error& error) {
        const quenlox::TTextPosition place = error.Position();
        if (place.Known()) {
            // A place past the last line (an unclosed block) is the end of the text.
            const QTextDocument* text = FEditor->document();
            const QTextBlock block =
                text->findBlockByNumber(std::min(place.Line, text->blockCount()) - 1);
            QTextCursor cursor(block);
            // QTextBlock::length() includes the block separator, so a line of 5 characters has
            // length 6. Column 3 moves the cursor 2 characters to the right. A place past the last
            // line takes column 6, and clamp(5, 0, 5) puts the cursor behind the last character.
            const int column = place.Line > text->blockCount() ? block.length() : place.Column;
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                                std::clamp(column - 1, 0, block.length() - 1));
            FEditor->setTextCursor(cursor);
            FEditor->MarkErrorLine(block.blockNumber() + 1);
            FEditor->setFocus();
            // The error box comes next: the editor shows the mark behind it.
            FEditor->repaint();
        }
        throw;
    }
}

// Returns true without asking when the formula has not been edited since it was last shown from
// the flow or saved. Otherwise the user's answer decides.
bool TFormulaPage::MayReplaceFormula() {
    if (!FEditor->document()->isModified())
        return true;
    return FErrors.Ui().Confirm(this, QString::fromUtf8(txt::kConfirmCaption),
                                QString::fromUtf8(txt::kNewFormulaConfirmText));
}

void TFormulaPage::ShowFormulaMessages() {
    QStringList messages;
    {
        // The list is taken out under the lock and shown after the lock is released. A message
        // window can stay open for long, and the handler that appends messages must not wait for
        // it. The swap also empties the list, so no message is shown twice.
        const std::lock_guard<std::mutex> lock(FMessagesLock);
        messages.swap(FFormulaMessages);
    }
    if (!messages.isEmpty())
        FErrors.Ui().ShowMessageList(this, QString::fromUtf8(kApplicationTitle), messages);
}

// The messages are shown on both ways out. After a failure they come before the error is thrown
// on, so the user sees them ahead of the report of the error itself.
void TFormulaPage::RunShowingMessages(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        ShowFormulaMessages();
        throw;
    }
    ShowFormulaMessages();
}

void TFormulaPage::ShowADCRangeLabels(const QString& minText, const QString& maxText) {
    FADCMin->setText(minText);
    FADCMax->setText(maxText);
}

void TFormulaPage::ShowRangeLabels(const quenlox::TRangeLabels& labels) {
    ShowADCRangeLabels(FromCoreText(labels.ADCMinText), FromCoreText(labels.ADCMaxText));
    FNadcMin->setText(FromCoreText(labels.NadcMinText));
    FNadcMax->setText(FromCoreText(labels.NadcMaxText));
    SetTextColour(FNadcMin, labels.NadcMinRed);
    SetTextColour(FNadcMax, labels.NadcMaxRed);
    FRangeWarning->setText(FromCoreText(labels.WarningText));
    SetTextColour(FRangeWarning, labels.WarningRed);
}

// Shows the labels that `step` returns and records the inputs they belong to. The inputs are read
// after the step, because the step may change them, as the one in ComboBoxADCSettingsChange does
// with SetAdc.
void TFormulaPage::RunRangeCheckStep(const std::function<const quenlox::TRangeLabels&()>& step) {
    try {
        ShowFormulaErrorPlace([&] { ShowRangeLabels(step()); });
        FRangeLabelsInputs = quenlox::RangeCheckInputsOf(FFlow);
    } catch (const std::exception& error) {
        // Only this error comes after the labels were written for the current inputs.
        if (error.what() == quenlox::msg::kCannotRepresentRange) {
            ShowRangeLabels(FFlow.RangeLabels());
            FRangeLabelsInputs = quenlox::RangeCheckInputsOf(FFlow);
        } else {
            // After other errors there is no finished result for the present inputs, so the old
            // numbers must not stay on view.
            ClearNadcLabels();
        }
        throw;
    }
}

void TFormulaPage::PageEntered() {
    FErrors.Guard([this] {
        FFlow.FollowInputUnits();
        FFlow.SetPartNumber(ToCoreText(PartNumberBoxText()));
        // The view is taken after the two calls above, so it includes what they changed in the
        // flow.
        const quenlox::TSweepView view = FFlow.SweepView();
        {
            // The drop-down lists only show the configuration here; their change handlers
            // run for the user's choices.
            const QSignalBlocker units(FResultUnits), resolution(FADCResolution), type(FADCType);
            FResultUnits->setCurrentIndex(view.ResultTemperatureUnitsIndex);
            FADCResolution->setCurrentIndex(view.ADCResolutionIndex);
            FADCType->setCurrentIndex(view.ADCTypeIndex);
        }
        // These edits are not blocked, unlike the lists. When the text changes, its handler stores
        // the value again and renews the field's mark, so a mark left from an invalid entry goes
        // away.
        FTempMin->setText(FromCoreText(view.TempMinText));
        FTempMax->setText(FromCoreText(view.TempMaxText));
        ShowShapeFields();
        ShowADCRangeLabels(FromCoreText(view.ADCMinText), FromCoreText(view.ADCMaxText));
    });
    // Stands after Guard, so that results are compared with the inputs as the whole update left
    // them.
    ForgetStaleRangeLabels();
}

void TFormulaPage::CheckRangeExecute() {
    CommitOpenEdits(this);
    FErrors.Guard([this] {
        // The progress window is a local of this inner body, so it is gone before
        // RunShowingMessages shows the collected messages.
        RunShowingMessages([this] {
            // The formula runs at every row, behind the progress window as at Next.
            TProgressBarForm progress(this);
            RunUntilCancelled(progress, [&] {
                // Nothing follows the sweep here, so it gets the whole bar. At Next the same
                // method stops at kSweepShare.
                RunRangeCheckAnd(progress, 100, [this](const quenlox::TProgressCallback& report) {
                    FFlow.RunFormulaOverSweep(report);
                });
            });
        });
    });
}

void TFormulaPage::ComboBoxADCSettingsChange() {
    FErrors.Guard([this] {
        RunShowingMessages([this] {
            // The return type has to be spelled out. A deduced one would be a copy of the labels,
            // and the reference that the std::function returns would then refer to a temporary.
            // SetAdc is part of the step so that its failure clears the labels as well.
            RunRangeCheckStep([this]() -> const quenlox::TRangeLabels& {
                FFlow.SetAdc(quenlox::AdcBitsOfItem(FADCResolution->currentIndex()),
                             FADCType->currentIndex() != 0);
                return FFlow.CheckRange();
            });
        });
    });
}

void TFormulaPage::ComboBoxResultTemperatureUnitsChange() {
    FErrors.Guard([this] {
        FFlow.SwitchResultUnits(quenlox::ResultUnitsOfItem(FResultUnits->currentIndex()));
        // The edits show the converted range; their change handlers store what they show.
        const quenlox::TSweepView view = FFlow.SweepView();
        FTempMin->setText(FromCoreText(view.TempMinText));
        FTempMax->setText(FromCoreText(view.TempMaxText));
        // For the other shapes the field holds a size, which has no unit and so stays as it is.
        if (FFlow.Shape() == quenlox::TTableShape::tsUniform)
            FTempStep->setText(FromCoreText(view.TempStepText));
        // The target error is a difference of temperatures like the step.
        QLineEdit* target = FTarget->TargetField();
        target->setText(FromCoreText(
            quenlox::DifferenceTextInto(FFlow.Configuration.ResultTemperatureUnits,
                                        ToCoreText(target->text()), FFlow.DecimalSeparator())));
    });
    ForgetStaleRangeLabels();
}

void TFormulaPage::CheckSyntaxExecute() {
    FErrors.Guard([this] {
        std::string message;
        // The outer layer shows the collected messages, the inner one marks the place of an error.
        // On an error, the box with the result is skipped.
        RunShowingMessages([&] { ShowFormulaErrorPlace([&] { message = FFlow.CheckSyntax(); }); });
        FErrors.Ui().ShowInformation(this, QString::fromUtf8(kApplicationTitle),
                                     FromCoreText(message));
    });
}

// Returns true only when the work went through and was not cancelled. A cancelled run ends here
// without an exception, so Guard's result alone could not tell it from a finished one; the flag
// does.
bool TFormulaPage::NextPressed() {
    bool cancelled = false;
    const bool accepted = FErrors.Guard([this, &cancelled] {
        // Invalid fields stop the command here, before a progress window is made or work is
        // started.
        CheckSweepFields();
        // The sweep shows the progress window once it has started.
        TProgressBarForm progress(this);
        try {
            // What a cancelled run raised is of no interest to the user who cancelled it.
            cancelled = !RunUntilCancelled(progress, [&] {
                RunNextWork(progress);
                // Fills the bar even when no filler for the next page is set and nothing has
                // reported a position beyond kSweepShare.
                progress.SetPosition(100);
            });
        } catch (...) {
            ShowFormulaMessages();
            throw;
        }
        // Also reached after a cancelled run. Showing the messages empties the list, so they
        // cannot turn up among those of the next command.
        ShowFormulaMessages();
    });
    return accepted && !cancelled;
}

// Checks the texts on the page and not the flow's values, because the flow still holds an earlier
// value while a field shows an invalid one.
void TFormulaPage::CheckSweepFields() const {
    // The step field of a breakpoint or indexed table holds its size; the step stays.
    const bool uniform = FFlow.Shape() == quenlox::TTableShape::tsUniform;
    const std::string stepText =
        uniform ? ToCoreText(FTempStep->text()) : FFlow.SweepView().TempStepText;
    quenlox::CheckSweepFields(ToCoreText(FTempMin->text()), ToCoreText(FTempMax->text()), stepText,
                              LocaleDecimalSeparator());
    const QString& size = FSweepFieldMessages[static_cast<int>(quenlox::TSweepField::sfStep)];
    // A bad size was already found while it was typed and is kept as the step field's message.
    // Throwing it here makes it stop Next like a bad temperature.
    if (!uniform && !size.isEmpty())
        throw quenlox::Error(ToCoreText(size));
}

void TFormulaPage::RunNextWork(TProgressBarForm& progress) {
    // Page 3's views are filled while the texts are generated.
    TBackgroundFollowUp generateTexts;
    generateTexts.Then = [this] { FFlow.GenerateAfterSweep(); };
    generateTexts.Meanwhile = [this, &progress](const std::function<void()>& awaitTexts) {
        // Without a filler there is nothing to do in the meantime, but the wait for the texts
        // still has to be made.
        if (!FFillNextPage) {
            awaitTexts();
            return;
        }
        FFillNextPage(
            [&progress](int position) {
                // Maps the filler's 0 to 100 onto the rest of the bar: position 50 gives 80 + 20 *
                // 50 / 100 = 90. The product is formed before the division, as 20 / 100 alone
                // would be 0 in integers.
                progress.SetPosition(kSweepShare + (100 - kSweepShare) * position / 100);
            },
            awaitTexts);
    };
    RunRangeCheckAnd(
        progress, kSweepShare,
        [this](const quenlox::TProgressCallback& report) { FFlow.RunSweepAndChoose(report); },
        generateTexts);
}

// Does the range check and then `sweep` in one background run, using the bar up to `to`, with
// `followUp` passed along. Whatever the outcome, the labels end up either filled and recorded with
// their inputs or cleared.
void TFormulaPage::RunRangeCheckAnd(
    TProgressBarForm& progress, int to,
    const std::function<void(const quenlox::TProgressCallback&)>& sweep,
    const TBackgroundFollowUp& followUp) {
    // In two steps, so the labels show what the range check found even when the sweep
    // fails or is cancelled after it.
    bool checked = false;
    try {
        ShowFormulaErrorPlace([&] {
            RunInBackground(
                progress, 0, to,
                [&](const quenlox::TProgressCallback& report) {
                    FFlow.CheckRange();
                    checked = true;
                    // The flag is set before this stop request is honoured, so a cancel that
                    // arrives during the check still counts as coming after it, and the check's
                    // results are shown.
                    quenlox::CheckStop();
                    sweep(report);
                },
                followUp);
        });
    } catch (const std::exception& error) {
        if (checked || error.what() == quenlox::msg::kCannotRepresentRange) {
            ShowRangeLabels(FFlow.RangeLabels());
            FRangeLabelsInputs = quenlox::RangeCheckInputsOf(FFlow);
        } else {
            ClearNadcLabels();
        }
        throw;
    }
    // Widgets may be touched only on the GUI thread, so the labels are filled here, after the
    // background run, and not inside the lambda above.
    ShowRangeLabels(FFlow.RangeLabels());
    FRangeLabelsInputs = quenlox::RangeCheckInputsOf(FFlow);
}

void TFormulaPage::NewPresetExecute() {
    FErrors.Guard([this] {
        if (!MayReplaceFormula())
            return;
        // The question has been answered by now; from here the flow's formula is replaced first
        // and the editor then shows it.
        FFlow.NewPreset();
        ShowFormulaFromFlow();
    });
}

void TFormulaPage::LoadPresetExecute() {
    FErrors.Guard([this] {
        if (!MayReplaceFormula())
            return;
        const QString path = FErrors.Ui().GetOpenFileName(
            this, FileRequest(txt::kLoadPresetCaption, txt::kPresetFilter, txt::kPresetProposedName,
                              WorkingPath(), txt::kPresetSuffix));
        if (path.isEmpty())
            return;
        // The working path follows the chosen file even when loading it then fails.
        SetWorkingPathFromFile(path);
        // If this throws, ShowFormulaFromFlow is not reached, so the editor keeps its text and its
        // modified flag.
        FFlow.LoadPreset(ToCorePath(path));
        ShowFormulaFromFlow();
    });
}

void TFormulaPage::SaveAsPresetExecute() {
    FErrors.Guard([this] {
        const QString path = FErrors.Ui().GetSaveFileName(
            this, FileRequest(txt::kSaveAsPresetCaption, txt::kPresetFilter,
                              txt::kPresetProposedName, WorkingPath(), txt::kPresetSuffix));
        if (path.isEmpty())
            return;
        SetWorkingPathFromFile(path);
        FFlow.SaveAsPreset(ToCorePath(path));
        // Reached only when saving did not throw. After a failed save the formula still counts as
        // modified, and MayReplaceFormula goes on asking before it is replaced.
        FEditor->document()->setModified(false);
    });
}

}  // namespace quenlox::app
