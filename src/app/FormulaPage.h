#pragma once
// Page 2 of the wizard: the formula, the ADC, the sweep range and the output-range check.
// The page reads its controls into the flow, calls the flow and shows what it returns;
// its Next runs the range check and the sweep behind the progress window.

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

#include "BackgroundJob.h"
#include "WizardPage.h"
#include "flow/RangeInputs.h"
#include "flow/SweepFields.h"
#include "model/Thermistor.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace quenlox {
class TQuenloxFlow;
struct TRangeLabels;
}  // namespace quenlox

namespace quenlox::app {

class TActionList;
class TAppExceptionHandler;
class TCircuitControls;
class TValueChoiceBox;
class TProgressBarForm;
class TScriptAdvMemo;
class TTargetErrorBox;
class TTemperatureKeyFilter;

class TFormulaPage : public TWizardPage {
    Q_OBJECT
  public:
    /// Builds the page's controls and connects the actions NewPreset, LoadPreset,
    /// SaveAsPreset, CheckSyntax and CheckRange. The flow, the actions and the error
    /// handler must outlive the page. The evaluator's ShowMessage is routed to an
    /// information box.
    TFormulaPage(quenlox::TQuenloxFlow& flow, TActionList& actions, TAppExceptionHandler& errors,
                 QWidget* parent);

    /// Copies the configuration into the controls and shows the ADC code range.
    void PageEntered() override;
    /// Refused with the field's message while a sweep edit is invalid. Otherwise the
    /// range check, the sweep and the four generators run on a worker thread behind the
    /// progress window; FillNextPage fills page 3's views while the generators run. The
    /// bar covers all of it.
    /// Any error is shown and the wizard stays on the page; Cancel stops the work, shows
    /// nothing and keeps the earlier results.
    bool NextPressed() override;
    int PageHelpContext() const override;
    /// Shows the messages the formula gave (ShowMessage) since the last call, all in one
    /// box; nothing when there were none.
    void ShowFormulaMessages();

    /// Fills the next page's views after a successful sweep, reporting 0..100, while the
    /// generated texts are made on the worker thread: the fill calls `awaitTexts` before it
    /// reads them (which raises the generators' error).
    using TFillNextPage = std::function<void(const std::function<void(int)>& progress,
                                             const std::function<void()>& awaitTexts)>;
    void SetFillNextPage(TFillNextPage fill) { FFillNextPage = std::move(fill); }

  private:
    void BuildControls();
    QGroupBox* BuildAdcGroup();
    QGroupBox* BuildTemperatureGroup();
    QGroupBox* BuildOutputRangeGroup();
    QGroupBox* BuildReservedVariablesGroup();
    QToolBar* BuildFormulaToolBar();
    void ConnectActions();
    void ConnectControls();

    /// The part-number box of the generate-code page, or its start text when absent.
    QString PartNumberBoxText() const;
    void SendFormulaToFlow();
    void ShowFormulaFromFlow();
    void ShowRangeLabels(const quenlox::TRangeLabels& labels);
    /// Runs a range-check step and shows its labels, also when it failed after writing
    /// them (no element type holds the range); after any other failure the Nadc labels
    /// are cleared. The error continues to the caller.
    void RunRangeCheckStep(const std::function<const quenlox::TRangeLabels&()>& step);
    void ShowADCRangeLabels(const QString& minText, const QString& maxText);
    /// Clears the Nadc labels and the warning unless they belong to the current inputs.
    void ForgetStaleRangeLabels();
    void ClearNadcLabels();
    /// Runs `body`; an error that names a place in the formula moves the editor's cursor
    /// there before it continues to the caller.
    void ShowFormulaErrorPlace(const std::function<void()>& body);
    void RunNextWork(TProgressBarForm& progress);
    /// The range check, then `sweep`, on a worker thread behind `progress` (0..`to`); the
    /// range labels show what the check found, also when the sweep fails after it.
    void RunRangeCheckAnd(TProgressBarForm& progress, int to,
                          const std::function<void(const quenlox::TProgressCallback&)>& sweep,
                          const TBackgroundFollowUp& followUp = {});
    /// Runs `body`, then shows the messages it made the formula give, also when it fails.
    void RunShowingMessages(const std::function<void()>& body);

    // Sweep edits: checked on every change, marked red with the message in the status
    // line while invalid.
    void SweepFieldChange(quenlox::TSweepField field);
    /// Shows the field's message (empty: valid) in red and in the status line.
    void MarkSweepField(quenlox::TSweepField field, const QString& message);
    /// The step field holds the step of a uniform table, else the entries of a breakpoint
    /// table or the index shift of an indexed one.
    void StepFieldChange();
    /// Stores the size the step field holds; returns why it cannot be taken (empty: taken).
    QString SizeFieldChange();
    /// The shape's choice, the step field's label, hint and value, and the target box's
    /// button, for the flow's shape.
    void ShowShapeFields();
    /// The sweep edits as Next reads them (the size of a breakpoint or indexed table in
    /// place of the step); raises the first invalid field's message.
    void CheckSweepFields() const;
    QLineEdit* SweepEdit(quenlox::TSweepField field) const;
    void ShowSweepStatus();
    /// "New formula" and "Load formula" replace the editor: true when it has no unsaved
    /// changes or the user agrees to drop them.
    bool MayReplaceFormula();

    // Handlers, each run inside the error guard.
    void ComboBoxADCSettingsChange();
    void ComboBoxResultTemperatureUnitsChange();
    void ComboBoxShapeChange();
    void CheckRangeExecute();
    void CheckSyntaxExecute();
    void NewPresetExecute();
    void LoadPresetExecute();
    void SaveAsPresetExecute();

    quenlox::TQuenloxFlow& FFlow;
    TActionList& FActions;
    TAppExceptionHandler& FErrors;

    QComboBox* FADCResolution = nullptr;
    QComboBox* FADCType = nullptr;
    QLineEdit* FTempMin = nullptr;
    QLineEdit* FTempMax = nullptr;
    QLineEdit* FTempStep = nullptr;
    QLabel* FTempStepLabel = nullptr;
    QComboBox* FShape = nullptr;
    TTargetErrorBox* FTarget = nullptr;
    QLabel* FSweepStatus = nullptr;
    QComboBox* FResultUnits = nullptr;
    QLabel* FNadcMin = nullptr;
    QLabel* FNadcMax = nullptr;
    QLabel* FRangeWarning = nullptr;
    QPushButton* FCheckRangeButton = nullptr;
    QLabel* FADCMin = nullptr;
    QLabel* FADCMax = nullptr;
    QToolBar* FToolBar = nullptr;
    TScriptAdvMemo* FEditor = nullptr;
    TCircuitControls* FCircuit = nullptr;
    TValueChoiceBox* FValueChoice = nullptr;
    TTemperatureKeyFilter* FKeyFilter = nullptr;
    TFillNextPage FFillNextPage;
    /// The inputs the shown Nadc labels were computed from; empty while they show none.
    std::optional<quenlox::TRangeCheckInputs> FRangeLabelsInputs;
    /// The message of each invalid sweep edit (empty when valid), by TSweepField.
    QString FSweepFieldMessages[3];
    /// The formula's messages since they were last shown; filled on the sweep's thread.
    std::mutex FMessagesLock;
    QStringList FFormulaMessages;
};

}  // namespace quenlox::app
