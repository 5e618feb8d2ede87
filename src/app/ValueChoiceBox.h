#pragma once
// The formula page's choice of a part value, beside the parameter table: the standard value
// of a series (E12 .. E192) within a decade of the selected parameter's value that gives the
// smallest worst-case error of the budget (with no tolerance given, the finest resolution).
// The chosen value goes into the flow as the parameter's value; the box is shown while the
// parameter table is.

#include <QWidget>
#include <string>

#include "budget/StandardValues.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quenlox {
class TQuenloxFlow;
}

namespace quenlox::app {

class TAppExceptionHandler;

class TValueChoiceBox : public QWidget {
    Q_OBJECT
  public:
    /// The flow, the error handler and `parameters` (the parameter table, whose first column
    /// holds the names) must outlive the box.
    TValueChoiceBox(quenlox::TQuenloxFlow& flow, TAppExceptionHandler& errors,
                    QTableWidget* parameters, QWidget* parent);

  signals:
    /// A value was chosen and the flow holds it: the parameter table should show it.
    void ValueChosen();

  private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Runs inside the error guard.
    void ChooseValueExecute();
    /// The choice behind the progress window; false (the label says why) on Cancel.
    bool ChooseInBackground(const std::string& name, quenlox::TStandardSeries series,
                            long double& value);

    quenlox::TQuenloxFlow& FFlow;
    TAppExceptionHandler& FErrors;
    QTableWidget* FParameters;
    QComboBox* FSeries;
    QPushButton* FChoose;
    /// "NAME = VALUE UNIT (SERIES)" after a choice; empty otherwise.
    QLabel* FChosen;
};

}  // namespace quenlox::app
