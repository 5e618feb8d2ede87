#include "FormulaPage.h"

#include "ActionList.h"
#include "AppException.h"

namespace quenlox::app {

TFormulaPage::TFormulaPage(quenlox::TQuenloxFlow& flow, TActionList& actions, TAppExceptionHandler& errors,
                           QWidget* parent)
    : TWizardPage(parent), FFlow(flow), FActions(actions), FErrors(errors) {
    setObjectName(QStringLiteral("WizardEnterParametersPage"));
}

void TFormulaPage::PageEntered() {}

bool TFormulaPage::NextPressed() { return true; }

int TFormulaPage::PageHelpContext() const { return 185; }

}  // namespace quenlox::app
