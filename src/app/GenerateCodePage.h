#pragma once
// Page 3 of the wizard: identifier, part number and base file name of the generated code,
// Save all, and the tabs with the results grid and chart and the four generated texts.

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "CodeEditor.h"
#include "WizardPage.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTimer;
class QToolButton;

namespace quenlox {
class TQuenloxFlow;
}

namespace quenlox::app {

class TAccuracyTab;
class TActionList;
class TAppExceptionHandler;
class TCodeEditor;
class TIdentifierKeyFilter;
class TResultsChartView;
class TResultsGridView;
class TResultsModel;

class TGenerateCodePage : public TWizardPage {
    Q_OBJECT
  public:
    /// Builds the page's controls and connects the actions SaveAllGeneratedCode,
    /// SaveResGrid and the results chart's menu actions. The flow, the actions and the
    /// error handler must outlive the page.
    TGenerateCodePage(quenlox::TQuenloxFlow& flow, TActionList& actions,
                      TAppExceptionHandler& errors, QWidget* parent);

    /// Proposes the working folder + the default base name (or keeps the user's own base
    /// name), shows identifier and part number and the first tab.
    void PageEntered() override;
    int PageHelpContext() const override;

    /// Shows the flow's results and its four texts anew, reporting 0..100 when asked; the
    /// texts after `awaitTexts` returns, when given (they are made meanwhile elsewhere).
    /// Page entry does it itself unless it was done since the last entry (page 2's Next
    /// does it behind its progress window).
    void ShowGeneratedOutputs(const std::function<void(int)>& progress = {},
                              const std::function<void()>& awaitTexts = {});

    /// Typing in the three boxes regenerates the outputs once the typing pauses for this
    /// long, and then only the visible tab's; the others follow when they are shown.
    static constexpr int kRegenerationDelayMs = 300;
    /// Runs what typing left pending: for the visible tab only, or for all four texts.
    void RunPendingRegeneration(bool allOutputs);
    bool RegenerationPending() const;

  private:
    void BuildControls();
    QWidget* BuildSettingsGroup();
    QWidget* BuildBaseNameGroup();
    QWidget* BuildResultsTab();
    TCodeEditor* AddCodeTab(TGeneratedLanguage language, const char* objectName,
                            const char* caption, const char* hint, int helpContext);
    void ConnectActions();
    void ConnectControls();
    void ShowGeneratedTexts();
    void ShowResults();
    /// The accuracy report and the error budget of the flow's table, on the accuracy tab.
    void ShowAccuracy();
    /// The generated text a tab shows: 0 C header .. 3 assembler include; -1 for none.
    int OutputOfTab(int tabIndex) const;
    void RegenerateOutput(int output);
    void MarkOutputsStale(bool allOutputs);
    /// Writes `text` into `box` unless it holds it already, so its change handler runs
    /// only for a real change.
    static void SetBoxText(QLineEdit* box, const QString& text);

    // Handlers, each run inside the error guard.
    void LabeledEditIdentNameChange();
    void EditPartNumChange();
    /// The assembler dialect and the line ends of the outputs: all four are regenerated.
    void ComboBoxAsmDialectChange();
    void ComboBoxLineEndsChange();
    /// The two drop-downs as the flow holds them (after a project was opened).
    void ShowCodeStyle();
    void FilenameEditResultFileNameChange();
    void BrowseBaseFileName();

  private:
    void SaveAllGeneratedCodeExecute();
    void SaveResGridExecute();
    void LinearResChartExecute();
    void LogarithmicScaleResChartExecute();
    void ShowPointsExecute();

    quenlox::TQuenloxFlow& FFlow;
    TActionList& FActions;
    TAppExceptionHandler& FErrors;

    QLineEdit* FIdentName = nullptr;
    QLineEdit* FPartNum = nullptr;
    QComboBox* FAsmDialect = nullptr;
    QComboBox* FLineEnds = nullptr;
    QLineEdit* FBaseFileName = nullptr;
    QToolButton* FBrowse = nullptr;
    QToolButton* FSaveAll = nullptr;
    TIdentifierKeyFilter* FIdentKeyFilter = nullptr;
    QTabWidget* FTabs = nullptr;
    TResultsModel* FResultsModel = nullptr;
    TResultsGridView* FResultsGrid = nullptr;
    TResultsChartView* FResultChart = nullptr;
    TAccuracyTab* FAccuracy = nullptr;
    TCodeEditor* FCHeader = nullptr;
    TCodeEditor* FCSource = nullptr;
    TCodeEditor* FAsmSource = nullptr;
    TCodeEditor* FAsmInclude = nullptr;
    /// The flow's texts the four editors show now, in the order C header, C source,
    /// assembler source, assembler include.
    quenlox::TGeneratedText FShownTexts[4];
    /// Outputs whose texts typing made stale, same order.
    bool FStale[4] = {false, false, false, false};
    QTimer* FRegenerationTimer = nullptr;
    bool FShownSinceEntry = false;
};

}  // namespace quenlox::app
