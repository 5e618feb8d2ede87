#pragma once
// One page of the main window's wizard. The wizard calls NextPressed() when Next is
// pressed (false refuses the step) and PageEntered() whenever the page is shown by
// Next or Back.

#include <QWidget>

namespace quenlox::app {

class TWizardPage : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

    /// Runs on entry, also when coming Back to the page.
    virtual void PageEntered() {}
    /// The page's Next handler; false keeps the wizard on the page.
    virtual bool NextPressed() { return true; }
    /// The help topic the Help button opens for this page.
    virtual int PageHelpContext() const = 0;
};

}  // namespace quenlox::app
