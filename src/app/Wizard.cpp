/*
 * Shows a row of pages one at a time above a bar with the Back, Next, Exit and Help buttons. Next
 * and Back first commit open edits, and Next also asks the current page for leave to go on; both
 * then move through EnterPage, which switches the stack, updates the buttons, tells the page and
 * places the focus. Exit and Help are only passed on as signals. FPages and the stack hold the
 * pages in the same order, so one index serves both.
 */
#include "Wizard.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "OpenEdits.h"
#include "ProgressBarForm.h"
#include "UiTexts.h"
#include "WizardPage.h"

namespace quenlox::app {

namespace {

constexpr int kButtonBarHeight = 42;

}  // namespace

TWizard::TWizard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WizardMain"));
    FStack = new QStackedWidget(this);
    FStack->setObjectName(QStringLiteral("WizardPages"));

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    // The bar must exist before the AddButton calls below, which make it the parent of each
    // button.
    FButtonBar = new QWidget(this);
    FButtonBar->setObjectName(QStringLiteral("WizardButtonBar"));
    FButtonBar->setFixedHeight(kButtonBarHeight);
    auto* buttons = new QHBoxLayout(FButtonBar);
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch();
    FBack = AddButton("BackButton", txt::kBackButton);
    FNext = AddButton("NextButton", txt::kNextButton);
    buttons->addWidget(FBack);
    buttons->addWidget(FNext);
    buttons->addSpacing(12);
    FExit = AddButton("ExitButton", txt::kExitButton);
    FHelp = AddButton("HelpButton", txt::kHelpButton);
    buttons->addWidget(FExit);
    buttons->addWidget(FHelp);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FStack, 1);
    layout->addWidget(separator);
    layout->addWidget(FButtonBar);

    connect(FNext, &QPushButton::clicked, this, &TWizard::Next);
    connect(FBack, &QPushButton::clicked, this, &TWizard::Back);
    connect(FExit, &QPushButton::clicked, this, &TWizard::ExitRequested);
    // The help context is read at the click, so it belongs to the page shown then; with no pages
    // nothing is emitted.
    connect(FHelp, &QPushButton::clicked, this, [this] {
        if (TWizardPage* page = CurrentPage())
            emit HelpRequested(page->PageHelpContext());
    });
    UpdateButtons();
}

QPushButton* TWizard::AddButton(const char* objectName, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), FButtonBar);
    button->setObjectName(QString::fromUtf8(objectName));
    // Inside a dialog, an auto-default button would be pressed by Enter; this turns that off.
    button->setAutoDefault(false);
    button->setMinimumWidth(80);
    return button;
}

// Pages are appended to both containers together to keep their indexes equal. The stack makes the
// first page current by itself, and PageEntered is not called for it here.
void TWizard::AddPage(TWizardPage* page) {
    FPages.append(page);
    FStack->addWidget(page);
    UpdateButtons();
}

int TWizard::CurrentIndex() const {
    // -1 while the stack is empty; the callers test for it before using FPages.
    return FStack->currentIndex();
}

TWizardPage* TWizard::CurrentPage() const {
    const int index = CurrentIndex();
    return index < 0 ? nullptr : FPages.at(index);
}

void TWizard::Next() {
    // Must come before NextPressed, so that the page sees the value still being typed in an
    // editor.
    CommitOpenEdits(this);
    const int index = CurrentIndex();
    if (index < 0 || index + 1 >= PageCount())
        return;
    // A page that returns false stays current, with no change to the buttons or focus.
    if (!FPages.at(index)->NextPressed())
        return;
    EnterPage(index + 1);
}

void TWizard::Back() {
    CommitOpenEdits(this);
    const int index = CurrentIndex();
    if (index <= 0)
        return;
    EnterPage(index - 1);
}

void TWizard::EnterPage(int index) {
    // The page is already current when PageEntered runs. Focus comes last, since the search for a
    // control depends on what is visible and enabled by then.
    FStack->setCurrentIndex(index);
    UpdateButtons();
    FPages.at(index)->PageEntered();
    FocusPage(FPages.at(index));
}

void TWizard::FocusPage(TWizardPage* page) {
    // The focus was on the page just left (or in the progress window of its Next): the
    // keyboard goes on with the first control of the page shown, in the active window.
    // (Only when no window of the program is active and the user is still in the program:
    // another program keeps the focus.)
    const bool userHere = QGuiApplication::applicationState() == Qt::ApplicationActive ||
                          TProgressBarForm::LastClosedWhileActive();
    if (window()->isVisible() && QApplication::activeWindow() == nullptr && userHere)
        window()->activateWindow();
    // A visible focused control in this window keeps the focus, for example the Next button when
    // it stays shown after a click.
    const QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused->isVisible() && window()->isAncestorOf(focused))
        return;
    // The focus chain is a ring that can run through the whole window, hence the ancestor test and
    // the stop on returning to the page. If no control qualifies, the focus stays as it was.
    for (QWidget* next = page->nextInFocusChain(); next != page; next = next->nextInFocusChain())
        if (page->isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus) && next->focusProxy() == nullptr) {
            // The Tab reason makes a line edit select its text, as if the user had tabbed into it.
            next->setFocus(Qt::TabFocusReason);
            return;
        }
}

void TWizard::UpdateButtons() {
    const int index = CurrentIndex();
    // With no pages the index is -1 and the count 0, so both tests hold and both buttons are
    // hidden. With two pages, index 0 gives first but not last (0 >= 1 fails), so only Next shows.
    const bool first = index <= 0;
    const bool last = index >= PageCount() - 1;
    FBack->setVisible(!first);
    FNext->setVisible(!last);
}

void TWizard::keyPressEvent(QKeyEvent* event) {
    // Keys reach the wizard only when the focused control did not use them, so Esc in a
    // grid cell being edited closes the editor instead.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !FExit->isHidden() && FExit->isEnabled()) {
        // Goes through the button, so Esc ends in the same ExitRequested signal as a mouse click.
        // Other keys, and Esc with a modifier, go to the base class.
        FExit->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quenlox::app
