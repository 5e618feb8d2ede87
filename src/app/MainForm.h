#pragma once
// The main window: a resizable frame whose client area is the three-page wizard, at the
// size and with the splitter positions of the last run. It owns the flow object
// (configuration, measured data, thermistor, formula, outputs), the action list, the
// error box handler and help; the pages work on the flow.

#include <QString>
#include <QWidget>
#include <memory>

#include "ActionList.h"
#include "AppException.h"

namespace quenlox {
class TQuenloxFlow;
}

namespace quenlox::app {

class THelpSystem;
class TProjectActions;
class TSelectApproxMethodPage;
class TUiServices;
class TWizard;

/// The window's client area at the first start; later starts take the last run's size.
inline constexpr int kClientWidth = 1024;
inline constexpr int kClientHeight = 680;

class TfrmMain : public QWidget {
    Q_OBJECT
  public:
    /// Runs FormCreate. Boxes and dialogs go through `ui`, which must outlive the window.
    explicit TfrmMain(TUiServices& ui, QWidget* parent = nullptr);
    /// Runs FormDestroy.
    ~TfrmMain() override;

    /// Places the window in the middle of its screen, unless it took the last run's place.
    void CentreOnScreen();

    TWizard* Wizard() const { return FWizard; }
    THelpSystem* Help() const { return FHelp; }
    TActionList& Actions() { return FActions; }
    TAppExceptionHandler& Errors() { return FErrors; }
    quenlox::TQuenloxFlow& Flow() { return *FFlow; }
    TSelectApproxMethodPage* CharacteristicPage() const { return FCharacteristicPage; }
    TProjectActions* ProjectActions() const { return FProjectActions; }

  private:
    void FormCreate();
    void FormDestroy();
    void BuildWizard();
    void WizardMainCancelButtonClick();

    TUiServices& FUi;
    TAppExceptionHandler FErrors;
    TActionList FActions;
    std::unique_ptr<quenlox::TQuenloxFlow> FFlow;
    THelpSystem* FHelp = nullptr;
    TWizard* FWizard = nullptr;
    TSelectApproxMethodPage* FCharacteristicPage = nullptr;
    TProjectActions* FProjectActions = nullptr;
    bool FLayoutRestored = false;
};

}  // namespace quenlox::app
