#pragma once
// The formula page's circuit presets and parameters: the "Circuit" drop-down of the formula
// toolbar, which replaces the formula with a shipped preset (asking first when the text
// has unsaved changes), and the parameter table below the editor, shown while the formula
// declares parameters, whose value column takes new values at once.

#include <QObject>
#include <vector>

#include "presets/CircuitPresets.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace quenlox {
class TQuenloxFlow;
}

namespace quenlox::app {

class TAppExceptionHandler;

class TCircuitControls : public QObject {
    Q_OBJECT
  public:
    /// Reads the shipped presets (beside the program, or ../share/quenlox/presets); without
    /// them the drop-down is disabled and its hint says where it looked. The widgets are
    /// children of `parent`; the flow and the error handler must outlive them.
    TCircuitControls(quenlox::TQuenloxFlow& flow, TAppExceptionHandler& errors, QWidget* parent);

    QLabel* CircuitLabel() const { return FLabel; }
    QComboBox* CircuitBox() const { return FCircuit; }
    QTableWidget* ParameterTable() const { return FTable; }

    /// Shows the flow's formula: the preset it is ("(own formula)" otherwise) and its
    /// parameters with their current values; the table hides when there are none.
    void ShowFormulaState();

  signals:
    /// A circuit was picked and the flow holds its lines: the editor should show them.
    void FormulaReplaced();
    /// A value typed into the parameter table took effect.
    void ParameterValueChanged();

  private:
    void LoadPresets();
    void CircuitChosen(int index);
    void ParameterEdited(QTableWidgetItem* item);
    void FillParameterTable();
    void FitTableHeight();

    quenlox::TQuenloxFlow& FFlow;
    TAppExceptionHandler& FErrors;
    std::vector<quenlox::TCircuitPreset> FPresets;
    QLabel* FLabel = nullptr;
    QComboBox* FCircuit = nullptr;
    QTableWidget* FTable = nullptr;
};

}  // namespace quenlox::app
