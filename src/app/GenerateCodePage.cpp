#include "GenerateCodePage.h"

#include "ActionList.h"
#include "AppException.h"

namespace quenlox::app {

TGenerateCodePage::TGenerateCodePage(quenlox::TQuenloxFlow& flow, TActionList& actions,
                                     TAppExceptionHandler& errors, QWidget* parent)
    : TWizardPage(parent), FFlow(flow), FActions(actions), FErrors(errors) {
    setObjectName(QStringLiteral("WizardGenerateCodePage"));
}

void TGenerateCodePage::PageEntered() {}

int TGenerateCodePage::PageHelpContext() const { return 186; }

void TGenerateCodePage::ShowGeneratedOutputs() {}

}  // namespace quenlox::app
