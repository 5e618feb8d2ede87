/*
 * Opens and saves project files for the main window and keeps the flow, the pages' controls, the
 * window title and the recent list in step with them. Menu entries and shortcuts lead to
 * OpenProject or SaveTo, which work inside the error guard and take over the new path only after
 * the file work has succeeded. Whatever would drop the user's inputs goes through MayDiscardInputs
 * first, which may itself save. Edits in the controls only start a timer; when it runs out, the
 * title is built anew from the flow's comparison with its saved inputs.
 */
#include "ProjectActions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "AppException.h"
#include "FormulaPage.h"
#include "OpenEdits.h"
#include "PageHelpers.h"
#include "ProgressBarForm.h"
#include "RadioGroup.h"
#include "ScriptAdvMemo.h"
#include "SelectApproxMethodPage.h"
#include "UiServices.h"
#include "UiTexts.h"
#include "Wizard.h"
#include "WorkingPath.h"
#include "flow/Flow.h"
#include "project/ProjectFile.h"
#include "util/RealFormat.h"

namespace quenlox::app {

namespace {

constexpr const char* kRecentProjectsKey = "RecentProjects";
// A further edit within this time restarts the wait, so a burst of typing costs one comparison of
// the inputs.
constexpr int kTitleUpdateDelayMs = 200;

QString Text(const char* text) {
    return QString::fromUtf8(text);
}

QStringList ToLines(const std::vector<std::string>& lines) {
    QStringList result;
    for (const std::string& line : lines) result.append(FromCoreText(line));
    return result;
}

}  // namespace

TProjectActions::TProjectActions(QWidget* window, quenlox::TQuenloxFlow& flow, TWizard& wizard,
                                 TSelectApproxMethodPage& characteristicPage, TUiServices& ui,
                                 TAppExceptionHandler& errors)
    : QObject(window),
      FWindow(window),
      FFlow(flow),
      FWizard(wizard),
      FCharacteristicPage(characteristicPage),
      FUi(ui),
      FErrors(errors),
      FBaseTitle(window->windowTitle()) {
    setObjectName(QStringLiteral("ProjectActions"));
    connect(AddAction("OpenProject", txt::kOpenProjectItem, txt::kOpenProjectHint,
                      QKeySequence::Open, txt::kOpenProjectHelpContext),
            &QAction::triggered, this, &TProjectActions::OpenProjectExecute);
    connect(AddAction("SaveProject", txt::kSaveProjectItem, txt::kSaveProjectHint,
                      QKeySequence::Save, txt::kSaveProjectHelpContext),
            &QAction::triggered, this, [this] { SaveProject(); });
    connect(
        AddAction("SaveProjectAs", txt::kSaveProjectAsItem, txt::kSaveProjectAsHint,
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), txt::kSaveProjectAsHelpContext),
        &QAction::triggered, this, [this] { SaveProjectAs(); });
    // The menu looks up the three actions by object name, so they must exist by now.
    AddButton();
    FTitleTimer = new QTimer(this);
    FTitleTimer->setSingleShot(true);
    FTitleTimer->setInterval(kTitleUpdateDelayMs);
    connect(FTitleTimer, &QTimer::timeout, this, &TProjectActions::UpdateTitle);
    // Only controls that exist at this moment are connected, so the wizard's pages must be built
    // before this object.
    WatchInputControls();
    window->installEventFilter(this);
}

QAction* TProjectActions::AddAction(const char* objectName, const char* caption, const char* hint,
                                    QKeySequence shortcut, int helpContext) {
    auto* action = new QAction(Text(caption), FWindow);
    action->setObjectName(Text(objectName));
    action->setToolTip(Text(hint));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setProperty(kHelpContextProperty, helpContext);
    // A shortcut works only while some widget holds its action. The window holds it, so the keys
    // work on whichever page is shown and with the menu closed.
    FWindow->addAction(action);
    return action;
}

// Gives null when the window has no such action. WatchInputControls checks for that; AddButton
// relies on the constructor having added its three.
QAction* FindAction(QWidget* window, const char* name) {
    return window->findChild<QAction*>(Text(name));
}

void TProjectActions::AddButton() {
    auto* menu = new QMenu(FWindow);
    menu->setObjectName(QStringLiteral("ProjectMenu"));
    for (const char* name : {"OpenProject", "SaveProject", "SaveProjectAs"})
        menu->addAction(FindAction(FWindow, name));
    menu->addSeparator();
    FRecentMenu = menu->addMenu(Text(txt::kRecentProjectsItem));
    FRecentMenu->setObjectName(QStringLiteral("RecentProjectsMenu"));
    // Connected to the outer menu because the handler also enables or disables the submenu's
    // entry, which must be settled before the user can reach it.
    connect(menu, &QMenu::aboutToShow, this, &TProjectActions::FillRecentMenu);

    auto* bar = FWizard.findChild<QWidget*>(QStringLiteral("WizardButtonBar"));
    FButton = new QToolButton(bar);
    Describe(FButton, "ProjectButton", txt::kProjectButtonHint, txt::kProjectButtonHelpContext);
    FButton->setText(Text(txt::kProjectButton));
    FButton->setMenu(menu);
    FButton->setPopupMode(QToolButton::InstantPopup);
    FButton->setMinimumWidth(80);
    if (auto* layout = qobject_cast<QHBoxLayout*>(bar->layout()))
        layout->insertWidget(0, FButton);
}

void TProjectActions::WatchInputControls() {
    // textEdited reports the user's typing but not setText, so filling the boxes from a project
    // starts no timer here.
    for (auto* edit : FWindow->findChildren<QLineEdit*>())
        if (!edit->isReadOnly())
            connect(edit, &QLineEdit::textEdited, this, &TProjectActions::ScheduleTitleUpdate);
    for (auto* box : FWindow->findChildren<QComboBox*>())
        connect(box, &QComboBox::activated, this, &TProjectActions::ScheduleTitleUpdate);
    for (auto* group : FWindow->findChildren<TRadioGroup*>())
        connect(group, &TRadioGroup::Clicked, this, &TProjectActions::ScheduleTitleUpdate);
    for (auto* editor : FWindow->findChildren<QPlainTextEdit*>())
        if (!editor->isReadOnly())
            connect(editor, &QPlainTextEdit::textChanged, this,
                    &TProjectActions::ScheduleTitleUpdate);
    for (auto* view : FWindow->findChildren<QTableView*>()) {
        // A view without edit triggers takes no typing, and one without a model has nothing to
        // connect to.
        if (view->editTriggers() == QAbstractItemView::NoEditTriggers || !view->model())
            continue;
        QAbstractItemModel* model = view->model();
        connect(model, &QAbstractItemModel::dataChanged, this,
                &TProjectActions::ScheduleTitleUpdate);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                &TProjectActions::ScheduleTitleUpdate);
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                &TProjectActions::ScheduleTitleUpdate);
    }
    // Commands that replace a grid or the formula at once.
    for (const char* name :
         {"LoadCSV", "ClearGrid", "SortCSV", "NewPreset", "LoadPreset", "UndoDataGrid"})
        if (QAction* action = FindAction(FWindow, name))
            connect(action, &QAction::triggered, this, &TProjectActions::ScheduleTitleUpdate);
}

void TProjectActions::ScheduleTitleUpdate() {
    FTitleTimer->start();
}

bool TProjectActions::Modified() const {
    return FFlow.InputsModified();
}

void TProjectActions::SetClean() {
    // The saved state must be marked before the title is built, because UpdateTitle asks the flow
    // whether the inputs differ from it.
    FFlow.MarkInputsSaved();
    UpdateTitle();
}

void TProjectActions::UpdateTitle() {
    // A delayed update still waiting is dropped, since this one shows the present state.
    FTitleTimer->stop();
    // Without a project file there is no name to mark, so the plain title stays even when inputs
    // have changed.
    if (FPath.isEmpty()) {
        FWindow->setWindowTitle(FBaseTitle);
        return;
    }
    // For a file named probe.x with changed inputs the title becomes "probe.x * - " followed by
    // the base title.
    const QString mark = Modified() ? QStringLiteral(" *") : QString();
    FWindow->setWindowTitle(QFileInfo(FPath).fileName() + mark + QStringLiteral(" - ") +
                            FBaseTitle);
}

QStringList TProjectActions::RecentProjects() {
    return ProgramSettings().value(Text(kRecentProjectsKey)).toStringList();
}

// Entries are compared as absolute paths, so a project used again moves to the front instead of
// appearing twice: with A, B, C stored, remembering C gives C, A, B. Entries beyond
// kRecentProjectCount drop off the end.
void TProjectActions::RememberRecent(const QString& path) {
    QStringList recent = RecentProjects();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > kRecentProjectCount) recent.removeLast();
    ProgramSettings().setValue(Text(kRecentProjectsKey), recent);
}

void TProjectActions::FillRecentMenu() {
    FRecentMenu->clear();
    const QStringList recent = RecentProjects();
    FRecentMenu->setEnabled(!recent.isEmpty());
    for (const QString& path : recent) {
        QAction* action = FRecentMenu->addAction(path);
        // The path is captured by value, because the list it comes from is gone when the entry is
        // clicked.
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentProject(path); });
    }
}

void TProjectActions::OpenRecentProject(const QString& path) {
    if (MayDiscardInputs(true))
        OpenProject(path);
}

void TProjectActions::OpenProjectExecute() {
    if (!MayDiscardInputs(true))
        return;
    const QString path = FUi.GetOpenFileName(
        FWindow, FileRequest(txt::kOpenProjectCaption, txt::kProjectFilter,
                             txt::kProjectProposedName, WorkingPath(), txt::kProjectSuffix));
    if (!path.isEmpty())
        OpenProject(path);
}

// Replaces the current inputs without asking; the callers in this class settle unsaved inputs
// beforehand.
bool TProjectActions::OpenProject(const QString& path) {
    return FErrors.Guard([this, &path] {
        // The file is read before the flow is touched, so an exception here leaves the current
        // project, its path and its title as they were.
        const quenlox::TProject project = quenlox::LoadProjectFile(ToCorePath(path));
        TProgressBarForm progress(FWindow);
        progress.ShowAndPaint();
        quenlox::TApplyOptions options;
        options.Progress = [&progress](int position) { progress.SetPosition(position); };
        try {
            FFlow.ApplyProject(project, options);
        } catch (...) {
            // Closing lets the window beneath repaint before the formula messages are shown. The
            // rethrown error then skips the steps below, so path, title and recent list stay with
            // the previous project.
            progress.close();
            ShowFormulaMessages();
            throw;
        }
        progress.close();
        ShowFormulaMessages();
        SetWorkingPathFromFile(path);
        FPath = path;
        FFlow.SetProjectFile(ToCorePath(path));
        // Filling the boxes can run their change handlers, so the clean mark comes afterwards and
        // takes in whatever they did to the flow.
        ShowFlowOnThePages(project.Sweep.MaxError);
        SetClean();
        RememberRecent(path);
    });
}

void TProjectActions::ShowFormulaMessages() {
    if (auto* formulaPage = FWindow->findChild<TFormulaPage*>())
        formulaPage->ShowFormulaMessages();
}

// Without a target error the box is cleared, so none from the previous project stays behind. The
// wizard ends on its first page, reached by stepping back from wherever it stood.
void TProjectActions::ShowFlowOnThePages(const std::optional<quenlox::TProjectNumber>& maxError) {
    // The generate page's boxes first: page 2's entry reads the part number from its box.
    // The target error box shows the target that chose the step, if one did.
    const std::pair<const char*, QString> boxes[] = {
        {"LabeledEditIdentName", FromCoreText(FFlow.Configuration.Identifier)},
        {"EditPartNum", FromCoreText(FFlow.Configuration.PartNumber)},
        {"FilenameEditResultFileName", FromCorePath(FFlow.BaseFileName())},
        {"EditTargetError",
         maxError ? FromCoreText(quenlox::FormatGeneral(maxError->Value, FFlow.DecimalSeparator()))
                  : QString()}};
    for (const auto& [name, text] : boxes)
        if (auto* box = FWindow->findChild<QLineEdit*>(Text(name)))
            box->setText(text);
    if (auto* editor = FWindow->findChild<TScriptAdvMemo*>(QStringLiteral("ScriptAdvMemo")))
        editor->SetLines(ToLines(FFlow.FormulaLines()));
    FCharacteristicPage.ShowFlowState();
    while (FWizard.CurrentIndex() > 0) FWizard.Back();
}

bool TProjectActions::SaveProject() {
    CommitOpenEdits(FWindow);
    return FPath.isEmpty() ? SaveProjectAs() : SaveTo(FPath);
}

bool TProjectActions::SaveProjectAs() {
    CommitOpenEdits(FWindow);
    // Only the last extension is cut: a project named probe.v2.x proposes probe.v2.
    const QString proposed =
        FPath.isEmpty() ? Text(txt::kProjectProposedName) : QFileInfo(FPath).completeBaseName();
    TFileDialogRequest request =
        FileRequest(txt::kSaveProjectAsCaption, txt::kProjectFilter, txt::kProjectProposedName,
                    WorkingPath(), txt::kProjectSuffix);
    // FileRequest takes its proposal as a plain character pointer, so the name computed above is
    // put in afterwards.
    request.proposedFileName = proposed;
    const QString path = FUi.GetSaveFileName(FWindow, request);
    // An empty path means no file was chosen. The false result travels back to MayDiscardInputs,
    // which then stops the command that asked.
    return !path.isEmpty() && SaveTo(path);
}

bool TProjectActions::SaveTo(const QString& path) {
    return FErrors.Guard([this, &path] {
        quenlox::TProject project = FFlow.CurrentProject();
        // Before the generate page proposed a base name, the outputs go beside the project.
        quenlox::PlaceDefaultOutputsBeside(project, ToCorePath(path));
        // The check precedes the write, so an exception from it leaves the file on disk untouched
        // and the project still under its old path.
        FFlow.CheckProjectFileTarget(ToCorePath(path));
        quenlox::SaveProjectFile(project, ToCorePath(path));
        SetWorkingPathFromFile(path);
        FPath = path;
        FFlow.SetProjectFile(ToCorePath(path));
        SetClean();
        RememberRecent(path);
    });
}

// True tells the caller to go on: nothing has changed, the user discards the changes, or chose to
// save and the save succeeded. A failed or abandoned save counts as a no, so the inputs survive.
// The parameter selects only the wording of the question.
bool TProjectActions::MayDiscardInputs(bool opening) {
    CommitOpenEdits(FWindow);
    if (!Modified())
        return true;
    const QString text =
        FPath.isEmpty() ? Text(opening ? txt::kUnsavedInputsOpenText : txt::kUnsavedInputsText)
                        : Text(opening ? txt::kUnsavedChangesOpenText : txt::kUnsavedChangesText)
                              .arg(QFileInfo(FPath).fileName());
    const TUnsavedChoice choice =
        FUi.AskUnsavedChanges(FWindow, Text(txt::kUnsavedChangesCaption), text);
    return choice == TUnsavedChoice::Discard || (choice == TUnsavedChoice::Save && SaveProject());
}

void TProjectActions::Leave() {
    if (!MayDiscardInputs())
        return;
    // Set before close(), whose Close event passes through eventFilter; otherwise the user would
    // be asked a second time.
    FLeaving = true;
    FWindow->close();
}

bool TProjectActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FWindow && event->type() == QEvent::Close && !FLeaving) {
        if (!MayDiscardInputs()) {
            // Ignoring the event keeps the window open, and returning true keeps it from the
            // window's own close handling, which could accept it again.
            event->ignore();
            return true;
        }
        // The question has been answered, so a further Close event passes without asking again.
        FLeaving = true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quenlox::app
