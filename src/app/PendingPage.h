#pragma once
// Stand-in for a wizard page whose own class is not part of the build yet: an empty
// page with its title and help context, so the wizard runs through all three steps.

#include <QLabel>
#include <QVBoxLayout>

#include "WizardPage.h"

namespace quenlox::app {

class TPendingPage : public TWizardPage {
  public:
    TPendingPage(const QString& objectName, const QString& title, int helpContext, QWidget* parent)
        : TWizardPage(parent), FHelpContext(helpContext) {
        setObjectName(objectName);
        setWindowTitle(title);
        setProperty("helpContext", helpContext);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(title, this), 0, Qt::AlignCenter);
    }

    int PageHelpContext() const override { return FHelpContext; }

  private:
    int FHelpContext;
};

}  // namespace quenlox::app
