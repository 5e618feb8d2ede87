#pragma once
// The window's project commands: Open project, Save project and Save project as, a
// Project button with their menu and the recently used projects in the wizard's button
// bar (Ctrl+O, Ctrl+S and Ctrl+Shift+S from every page), the window title with the
// project's name and a mark while there are unsaved changes, and the question on
// leaving a project with unsaved changes. The core does the work: the project file is
// read and written by project/ProjectFile.h and applied through the flow's
// ApplyProject, all or nothing.

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "project/Project.h"

class QAction;
class QMenu;
class QTimer;
class QToolButton;

namespace quenlox {
class TQuenloxFlow;
}

namespace quenlox::app {

class TAppExceptionHandler;
class TSelectApproxMethodPage;
class TUiServices;
class TWizard;

/// How many projects the Recent menu offers.
inline constexpr int kRecentProjectCount = 5;

class TProjectActions : public QObject {
    Q_OBJECT
  public:
    /// Adds the button to the wizard's button bar and the actions to `window`; every
    /// argument must outlive the object (it is a child of `window`).
    TProjectActions(QWidget* window, quenlox::TQuenloxFlow& flow, TWizard& wizard,
                    TSelectApproxMethodPage& characteristicPage, TUiServices& ui,
                    TAppExceptionHandler& errors);

    /// Reads the project and applies it: every page shows its inputs and the wizard
    /// returns to page 1. An error is shown and changes nothing. Returns success.
    bool OpenProject(const QString& path);
    /// Writes the inputs to the open project's file (Save as when none is open).
    bool SaveProject();
    /// Asks for a file name, then writes the inputs there.
    bool SaveProjectAs();

    QString ProjectPath() const { return FPath; }
    /// Whether the inputs changed since the last open or save (or since start).
    bool Modified() const;
    /// The projects offered under Recent, newest first.
    static QStringList RecentProjects();

    /// What Exit, Esc, the title bar's close button and Open ask before the inputs go:
    /// nothing while they are unchanged since the last open or save (or since start);
    /// otherwise Save, Discard or Cancel. True when the inputs may go (after a save that
    /// succeeded, for Save).
    bool MayDiscardInputs(bool opening = false);
    /// Exit: closes the window once MayDiscardInputs agrees, without asking again.
    void Leave();

    QToolButton* Button() const { return FButton; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* AddAction(const char* objectName, const char* caption, const char* hint,
                       QKeySequence shortcut, int helpContext);
    void AddButton();
    void WatchInputControls();
    /// Shows the modified mark once the typing pauses (comparing the inputs costs a read
    /// of the project's inputs).
    void ScheduleTitleUpdate();
    void SetClean();
    void UpdateTitle();
    void RememberRecent(const QString& path);
    void FillRecentMenu();
    /// The applied project's inputs into the pages' boxes; `maxError` is the project's
    /// target error, shown in the Target error box.
    void ShowFlowOnThePages(const std::optional<quenlox::TProjectNumber>& maxError);
    bool SaveTo(const QString& path);
    /// What the formula showed while the project was applied.
    void ShowFormulaMessages();
    void OpenProjectExecute();
    void OpenRecentProject(const QString& path);

    QWidget* FWindow;
    quenlox::TQuenloxFlow& FFlow;
    TWizard& FWizard;
    TSelectApproxMethodPage& FCharacteristicPage;
    TUiServices& FUi;
    TAppExceptionHandler& FErrors;
    QString FBaseTitle;
    QString FPath;
    /// Set once the question was answered, so closing the window does not ask again.
    bool FLeaving = false;
    QTimer* FTitleTimer = nullptr;
    QToolButton* FButton = nullptr;
    QMenu* FRecentMenu = nullptr;
};

}  // namespace quenlox::app
