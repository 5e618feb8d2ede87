#pragma once
// Page 1 of the wizard: the sensor's characteristic, typed into the coefficient grid
// (coefficients, beta, three points, platinum RTD, silicon PTC) or as pairs in the data grid
// (measured and fitted, or a manufacturer's R-T table; loaded and saved as comma-separated
// files), with the resistance chart. The widgets only show quenlox::TCharacteristicPage and forward
// their events to it.

#include <QString>
#include <functional>

#include "WizardPage.h"
#include "util/Error.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace quenlox {
class TCharacteristicPage;
class TQuenloxFlow;
}  // namespace quenlox

namespace quenlox::app {

class TActionList;
class TAppExceptionHandler;
class TRadioGroup;
class TResistanceChartView;
class TStringGridModel;
class TStringGridView;
class TTemperatureKeyFilter;

class TSelectApproxMethodPage : public TWizardPage {
    Q_OBJECT
  public:
    TSelectApproxMethodPage(quenlox::TQuenloxFlow& flow, TActionList& actions,
                            TAppExceptionHandler& errors, QWidget* parent);

    /// The window's start-up steps for this page: linear empty chart, analytical form,
    /// unit labels, grid titles, coefficients.
    void ShowStartState();
    /// Shows what the flow's characteristic holds now (after a project was applied), its
    /// curve drawn as Refresh Chart would, over the measured range in the table form.
    void ShowFlowState();

    bool NextPressed() override;
    int PageHelpContext() const override;

  private:
    QWidget* BuildLeftColumn();
    QWidget* BuildDataColumn();
    QWidget* BuildResultPanel(QWidget* parent);
    QWidget* BuildChartColumn();
    QToolBar* BuildDataToolBar(QWidget* parent);
    void ConnectActions();

    // Event handlers, each run under the error box.
    void RadioGroupFunctionFormClick(int index);
    void ThermistorTypeRadioClick(int index);
    void RadioGroupTemperatureUnitsClick(int index);
    void ClearGridExecute();
    /// Ctrl+Z: the data grid as it was before its last Clear or load.
    void UndoDataGridExecute();
    void SortCSVExecute();
    void LoadCSVExecute();
    void SaveAsCSVExecute();
    void RefreshChartExecute();
    void ChartTempChange();
    void ScaleResistanceAxisExecute(bool logarithmic);

    /// Runs `body`, keeping the grid cell a failing read names for SelectErrorCell.
    void RememberErrorCell(const std::function<void()>& body);
    /// Selects and focuses the cell the last error named, if any.
    void SelectErrorCell();
    /// Shows what the core changed: form controls, grids, chart, range colours.
    void ApplyControls();
    void ShowGrids();
    /// The coefficient grid's size and hints for the form's rows, which panels the form
    /// shows, and what its inputs gave (the resulting A, B, C of the beta and three-point
    /// forms, the description of the others).
    void ShowCoefficientsGrid();
    void ShowFormPanels();
    void ShowChart();
    /// The last fit's residual column, summary line and residual series.
    void ShowFitReport();
    void UpdateTemperatureUnitLabels();
    std::string ChartTempMinText() const;
    std::string ChartTempMaxText() const;
    void DrawFlowCurve();
    /// Draws the chart anew over the range edits after an input it shows changed.
    void RedrawChart();

    quenlox::TQuenloxFlow& FFlow;
    quenlox::TCharacteristicPage& FPage;
    TActionList& FActions;
    TAppExceptionHandler& FErrors;
    TTemperatureKeyFilter* FKeyFilter;
    quenlox::TTextPosition FErrorCell;

    TRadioGroup* FFunctionForm = nullptr;
    TRadioGroup* FThermistorType = nullptr;
    TRadioGroup* FTemperatureUnits = nullptr;
    TStringGridModel* FCoefficientsModel = nullptr;
    TStringGridView* FCoefficientsGrid = nullptr;
    QWidget* FFormulaGroup = nullptr;
    QLabel* FEquation = nullptr;
    QLabel* FDescription = nullptr;
    QWidget* FCoefficientsGroup = nullptr;
    QWidget* FDataPanel = nullptr;
    QGroupBox* FResultPanel = nullptr;
    QLabel* FResultEquation = nullptr;
    QLabel* FResultSteinhartHart = nullptr;
    QLabel* FResultingCoefficients = nullptr;
    TStringGridModel* FDataModel = nullptr;
    TStringGridView* FDataGrid = nullptr;
    QLabel* FFitReportLine = nullptr;
    TResistanceChartView* FChart = nullptr;
    QLabel* FChartTempMinLabel = nullptr;
    QLabel* FChartTempMaxLabel = nullptr;
    QLineEdit* FChartTempMin = nullptr;
    QLineEdit* FChartTempMax = nullptr;
};

}  // namespace quenlox::app
