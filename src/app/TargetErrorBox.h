#pragma once
// The formula page's "Target error" box with its "Choose step" button: the largest step
// of the step ladder whose table keeps the lookup's error within the target over the
// sweep range at the chosen ADC. The chosen step goes into the page's Step edit (whose
// change handler stores it); a target that cannot be met is reported with the error the
// ADC resolution allows. For a breakpoint or an indexed table the button chooses the
// fewest entries or the largest index shift instead, behind the progress window, and the
// size goes into the same edit.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quenlox {
class TQuenloxFlow;
}

namespace quenlox::app {

class TAppExceptionHandler;
class TTemperatureKeyFilter;

class TTargetErrorBox : public QWidget {
    Q_OBJECT
  public:
    /// The flow, the error handler and `stepEdit` must outlive the box.
    TTargetErrorBox(quenlox::TQuenloxFlow& flow, TAppExceptionHandler& errors, QLineEdit* stepEdit,
                    QWidget* parent);

    QLineEdit* TargetField() const { return FTarget; }
    /// The button's caption and hint for the flow's table shape; forgets the last choice.
    void ShowShape();

  private:
    /// Runs inside the error guard.
    void ChooseStepExecute();
    /// The step of a uniform table, with the wait cursor.
    void ChooseStep(long double target);
    /// The size of a breakpoint or indexed table, behind the progress window: Cancel keeps
    /// the size and the table there were and says the choice was cancelled.
    void ChooseSize(long double target);
    QString ErrorText(long double error) const;

    quenlox::TQuenloxFlow& FFlow;
    TAppExceptionHandler& FErrors;
    QLineEdit* FStep;
    QLineEdit* FTarget;
    QPushButton* FChoose;
    /// "Step S: largest error E" after a successful choice; empty otherwise.
    QLabel* FChosen;
    TTemperatureKeyFilter* FKeyFilter;
};

}  // namespace quenlox::app
