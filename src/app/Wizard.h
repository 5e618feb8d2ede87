#pragma once
// The main window's wizard: pages shown one at a time above a 42-pixel button bar with
// Back, Next, Exit and Help. Next asks the page's Next handler first; a page entered by
// Next or Back runs its page-entered handler. Esc presses Exit.

#include <QList>
#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace quenlox::app {

class TWizardPage;

class TWizard : public QWidget {
    Q_OBJECT
  public:
    explicit TWizard(QWidget* parent = nullptr);

    /// Appends a page; the wizard takes ownership. The first page added is shown.
    void AddPage(TWizardPage* page);
    int CurrentIndex() const;
    TWizardPage* CurrentPage() const;
    int PageCount() const { return static_cast<int>(FPages.size()); }

    QPushButton* BackButton() const { return FBack; }
    QPushButton* NextButton() const { return FNext; }
    QPushButton* ExitButton() const { return FExit; }
    QPushButton* HelpButton() const { return FHelp; }

    /// Next: runs the page's Next handler and, when it accepts, enters the next page.
    void Next();
    /// Back: enters the previous page; leaving runs no handler.
    void Back();

  signals:
    /// Exit was pressed (button or Esc); the window asks for confirmation.
    void ExitRequested();
    /// Help was pressed on a page with that help context.
    void HelpRequested(int helpContext);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPushButton* AddButton(const char* objectName, const char* caption);
    void EnterPage(int index);
    void FocusPage(TWizardPage* page);
    void UpdateButtons();

    QStackedWidget* FStack = nullptr;
    QList<TWizardPage*> FPages;
    QPushButton* FBack = nullptr;
    QPushButton* FNext = nullptr;
    QPushButton* FExit = nullptr;
    QPushButton* FHelp = nullptr;
    QWidget* FButtonBar = nullptr;
};

}  // namespace quenlox::app
