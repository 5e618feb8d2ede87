#pragma once
// Page 2 of the wizard: the formula, the ADC, the sweep range and the output-range check.
// The page reads its controls into the flow, calls the flow and shows what it returns;
// its Next runs the range check and the sweep behind the progress window.

#include <QString>
#include <functional>

#include "WizardPage.h"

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
class TScriptAdvMemo;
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
    /// Range check, then the sweep and the four generators behind the progress window;
    /// any error is shown and the wizard stays on the page.
    bool NextPressed() override;
    int PageHelpContext() const override;

    TScriptAdvMemo* FormulaEditor() const { return FEditor; }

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
    /// them (no element type holds the range); the error continues to the caller.
    void RunRangeCheckStep(const std::function<const quenlox::TRangeLabels&()>& step);
    void ShowADCRangeLabels(const QString& minText, const QString& maxText);

    // Handlers, each run inside the error guard.
    void ComboBoxADCSettingsChange();
    void ComboBoxResultTemperatureUnitsChange();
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
    TTemperatureKeyFilter* FKeyFilter = nullptr;
};

}  // namespace quenlox::app
