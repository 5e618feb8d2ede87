/*
 * Builds the wizard page that shows a finished sweep as a table, a chart, an accuracy report and
 * four generated texts, and lets the user name and save them. Edits to the boxes go straight into
 * the shared flow and mark the affected texts as stale; a timer, a tab change or a save then has
 * the flow make them again, and only changed texts reach their editors. The outputs have fixed
 * numbers shared by several arrays here: 0 C header, 1 C source, 2 assembler source, 3 assembler
 * include.
 */
#include "GenerateCodePage.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "AccuracyTab.h"
#include "ActionList.h"
#include "AppException.h"
#include "BudgetPanel.h"
#include "CodeEditor.h"
#include "IdentifierKeyFilter.h"
#include "PageHelpers.h"
#include "ResultsChartView.h"
#include "ResultsGridView.h"
#include "ResultsModel.h"
#include "UiTexts.h"
#include "WorkingPath.h"
#include "codegen/OutputNames.h"
#include "codegen/Results.h"
#include "flow/Flow.h"

namespace quenlox::app {

namespace {

// One number serves both the help property set in the constructor and PageHelpContext(), so the
// two cannot drift apart.
constexpr int kPageHelpContext = 186;

// The button follows its action: caption, enabled state and clicks come from the default action,
// so callers connect the action and not the button. In text-only style the caption is the action's
// icon text.
QToolButton* NewActionButton(QAction* action, const char* objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setObjectName(QString::fromUtf8(objectName));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

}  // namespace

// The order matters. ConnectActions needs the chart, and ConnectControls needs the tabs, the boxes
// and the accuracy tab, all made by BuildControls. Because the boxes get their start texts before
// any signal is connected, building the page neither writes to the flow nor marks an output stale.
TGenerateCodePage::TGenerateCodePage(quenlox::TQuenloxFlow& flow, TActionList& actions,
                                     TAppExceptionHandler& errors, QWidget* parent)
    : TWizardPage(parent), FFlow(flow), FActions(actions), FErrors(errors) {
    setObjectName(QStringLiteral("WizardGenerateCodePage"));
    setProperty(kHelpContextProperty, kPageHelpContext);
    BuildControls();
    ConnectActions();
    ConnectControls();
}

int TGenerateCodePage::PageHelpContext() const {
    return kPageHelpContext;
}

// FTabs must exist before the tabs are built, since they take it as parent. The results tab has to
// stay first because PageEntered selects index 0; the code tabs are found by widget in
// OutputOfTab, so their positions are free.
void TGenerateCodePage::BuildControls() {
    auto* top = new QHBoxLayout;
    top->addWidget(BuildSettingsGroup(), 1);
    top->addWidget(BuildBaseNameGroup(), 1);

    FTabs = new QTabWidget(this);
    Describe(FTabs, "PageControlSequence", txt::kTabsHint, 140);
    FTabs->setUsesScrollButtons(false);
    FTabs->addTab(BuildResultsTab(), QString::fromUtf8(txt::kResultsTab));
    FAccuracy = new TAccuracyTab(FTabs);
    FAccuracy->AddBudgetPanel(new TBudgetPanel(FFlow, FErrors, FAccuracy));
    FTabs->addTab(FAccuracy, QString::fromUtf8(txt::kAccuracyTab));
    using enum TGeneratedLanguage;
    // C and Assembler are TGeneratedLanguage values, usable without their prefix through the using
    // enum above.
    FCHeader = AddCodeTab(C, "CHeaderLangAdvMemo", txt::kCHeaderTab, txt::kCHeaderHint, 205);
    FCSource = AddCodeTab(C, "CLangAdvMemo", txt::kCSourceTab, txt::kCSourceHint, 206);
    FAsmSource = AddCodeTab(Assembler, "ASMLangAdvMemo", txt::kAsmSourceTab, nullptr, 213);
    FAsmInclude =
        AddCodeTab(Assembler, "ASMIncLangAdvMemo", txt::kAsmIncludeTab, txt::kAsmIncludeHint, 206);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FTabs, 1);
}

// Lays out the identifier, part number, assembler dialect and line-end controls. The item order of
// both combo boxes is part of the logic: the change handlers and ShowCodeStyle turn an index
// directly into a setting.
QWidget* TGenerateCodePage::BuildSettingsGroup() {
    auto* group = new QGroupBox(QString::fromUtf8(txt::kSettingsGroupCaption), this);
    Describe(group, "GroupBoxCodeGeneration", txt::kSettingsGroupHint, 154);
    FIdentName = new QLineEdit(group);
    Describe(FIdentName, "LabeledEditIdentName", txt::kIdentNameHint, 156);
    FPartNum = new QLineEdit(QString::fromUtf8(txt::kPartNumBoxText), group);
    Describe(FPartNum, "EditPartNum", txt::kPartNumHint, 168);
    auto* identLabel = new QLabel(QString::fromUtf8(txt::kIdentNameLabel), group);
    Describe(identLabel, nullptr, nullptr, 155);
    FAsmDialect = new QComboBox(group);
    Describe(FAsmDialect, "ComboBoxAsmDialect", txt::kAsmDialectHint, 218);
    // Index 1 must be the GNU item, because ComboBoxAsmDialectChange takes every other index as
    // Intel.
    for (const char* item : txt::kAsmDialectItems) FAsmDialect->addItem(QString::fromUtf8(item));
    FLineEnds = new QComboBox(group);
    Describe(FLineEnds, "ComboBoxLineEnds", txt::kLineEndsHint, 218);
    // The first item stands for no chosen line end; the items after it must follow the order of
    // the TLineEnd values, shifted by one.
    for (const char* item : txt::kLineEndsItems) FLineEnds->addItem(QString::fromUtf8(item));
    auto* form = new QFormLayout(group);
    identLabel->setBuddy(FIdentName);
    auto* partNumLabel = new QLabel(QString::fromUtf8(txt::kPartNumLabel), group);
    partNumLabel->setBuddy(FPartNum);
    form->addRow(identLabel, FIdentName);
    form->addRow(partNumLabel, FPartNum);
    auto* lineEndsLabel = new QLabel(QString::fromUtf8(txt::kLineEndsLabel), group);
    lineEndsLabel->setBuddy(FLineEnds);
    auto* asmDialectLabel = new QLabel(QString::fromUtf8(txt::kAsmDialectLabel), group);
    asmDialectLabel->setBuddy(FAsmDialect);
    auto* style = new QHBoxLayout;
    style->addWidget(FAsmDialect, 1);
    style->addWidget(lineEndsLabel);
    style->addWidget(FLineEnds, 1);
    form->addRow(asmDialectLabel, style);
    return group;
}

QWidget* TGenerateCodePage::BuildBaseNameGroup() {
    auto* group = new QGroupBox(QString::fromUtf8(txt::kBaseNameGroupCaption), this);
    Describe(group, "GroupBoxBaseFileName", nullptr, 137);
    FBaseFileName = new QLineEdit(FromCorePath(std::string(quenlox::kDefaultBaseFileName)), group);
    Describe(FBaseFileName, "FilenameEditResultFileName", txt::kBaseFileNameHint, 139);
    FBrowse = new QToolButton(group);
    Describe(FBrowse, "FilenameEditResultFileNameBrowse", txt::kBrowseHint, 139);
    FBrowse->setText(QString::fromUtf8(txt::kBrowseButton));
    // Setting the icon text gives the button a caption of its own and leaves the action's normal
    // text, as a menu would show it, unchanged.
    FActions.Action(QStringLiteral("SaveAllGeneratedCode"))
        ->setIconText(QString::fromUtf8(txt::kSaveAllButton));
    FSaveAll = NewActionButton(FActions.Action(QStringLiteral("SaveAllGeneratedCode")),
                               "SpeedButtonSaveAll", group);
    // Undoes the auto-raise set by NewActionButton, so this button keeps its frame while the mouse
    // is elsewhere.
    FSaveAll->setAutoRaise(false);
    auto* row = new QHBoxLayout(group);
    row->addWidget(FBaseFileName, 1);
    row->addWidget(FBrowse);
    row->addWidget(FSaveAll);
    return group;
}

QWidget* TGenerateCodePage::BuildResultsTab() {
    auto* tab = new QWidget(FTabs);
    Describe(tab, "TabSheetResults", nullptr, 141);
    FActions.Action(QStringLiteral("SaveResGrid"))
        ->setIconText(QString::fromUtf8(txt::kSaveResGridItem));
    auto* saveButton =
        NewActionButton(FActions.Action(QStringLiteral("SaveResGrid")), "SpeedButton1", tab);

    // The model is bound to the flow's results once, here; ShowResults calls Reload after a sweep
    // to bring the new rows into the grid.
    FResultsModel = new TResultsModel(FFlow.Results(), this);
    FResultsGrid = new TResultsGridView(FResultsModel, tab);
    Describe(FResultsGrid, "ResultsGrid", txt::kResultsGridHint, 149);
    FResultChart = new TResultsChartView(tab);

    auto* menu = new QMenu(FResultChart);
    menu->setObjectName(QStringLiteral("PopupMenuResultChart"));
    menu->addAction(FActions.Action(QStringLiteral("LinearResChart")));
    menu->addAction(FActions.Action(QStringLiteral("LogarithmicScaleResChart")));
    menu->addSeparator();
    menu->addAction(FActions.Action(QStringLiteral("ShowPoints")));
    menu->addSeparator();
    menu->addAction(FActions.Action(QStringLiteral("CopyResToClipBoard")));
    // Without this policy Qt would not emit customContextMenuRequested, and the menu would never
    // open.
    FResultChart->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position inside the chart, while popup() wants screen coordinates, hence
    // mapToGlobal. The menu is also the connection's context object, so the connection ends with
    // it.
    connect(FResultChart, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(FResultChart->mapToGlobal(at)); });

    auto* gridPanel = new QWidget(tab);
    auto* gridColumn = new QVBoxLayout(gridPanel);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(saveButton, 0, Qt::AlignLeft);
    gridColumn->addWidget(FResultsGrid, 1);
    QSplitter* columns =
        NewSplitter(Qt::Horizontal, tab, "SplitterResults", {{gridPanel, 1}, {FResultChart, 3}});
    auto* layout = new QHBoxLayout(tab);
    layout->addWidget(columns);
    return tab;
}

// Makes one code editor and adds its tab. The returned pointer must be kept by the caller:
// OutputOfTab and ShowGeneratedTexts identify the output through it.
TCodeEditor* TGenerateCodePage::AddCodeTab(TGeneratedLanguage language, const char* objectName,
                                           const char* caption, const char* hint, int helpContext) {
    TCodeEditor* editor = NewGeneratedCodeEditor(language, FTabs);
    Describe(editor, objectName, hint, helpContext);
    FTabs->addTab(editor, QString::fromUtf8(caption));
    return editor;
}

void TGenerateCodePage::ConnectActions() {
    connect(FActions.Action(QStringLiteral("SaveAllGeneratedCode")), &QAction::triggered, this,
            &TGenerateCodePage::SaveAllGeneratedCodeExecute);
    connect(FActions.Action(QStringLiteral("SaveResGrid")), &QAction::triggered, this,
            &TGenerateCodePage::SaveResGridExecute);
    connect(FActions.Action(QStringLiteral("LinearResChart")), &QAction::triggered, this,
            &TGenerateCodePage::LinearResChartExecute);
    connect(FActions.Action(QStringLiteral("LogarithmicScaleResChart")), &QAction::triggered, this,
            &TGenerateCodePage::LogarithmicScaleResChartExecute);
    connect(FActions.Action(QStringLiteral("ShowPoints")), &QAction::triggered, this,
            &TGenerateCodePage::ShowPointsExecute);
    // This action goes directly to the chart, with no handler on the page, so FResultChart must
    // already exist here.
    connect(FActions.Action(QStringLiteral("CopyResToClipBoard")), &QAction::triggered,
            FResultChart, &TResultsChartView::CopyToClipboard);
}

void TGenerateCodePage::ConnectControls() {
    // Queued because ShowAccuracy writes the tolerances back into the very panel that emits the
    // signal; the call runs from the event loop, after the panel's own handler has returned.
    connect(FAccuracy->BudgetPanel(), &TBudgetPanel::TolerancesChanged, this,
            &TGenerateCodePage::ShowAccuracy, Qt::QueuedConnection);
    // Created before the boxes are connected, since their handlers end in MarkOutputsStale, which
    // starts this timer. As a single-shot timer it fires once per pause in the edits.
    FRegenerationTimer = new QTimer(this);
    FRegenerationTimer->setObjectName(QStringLiteral("RegenerationTimer"));
    FRegenerationTimer->setSingleShot(true);
    FRegenerationTimer->setInterval(kRegenerationDelayMs);
    connect(FRegenerationTimer, &QTimer::timeout, this, [this] { RunPendingRegeneration(false); });
    // Opening a tab regenerates its stale text at once, without waiting for the timer.
    connect(FTabs, &QTabWidget::currentChanged, this, [this] { RunPendingRegeneration(false); });
    FIdentKeyFilter = new TIdentifierKeyFilter(FErrors.Ui(), this);
    // The filter sees events sent to the box, not setText calls, so text that PageEntered puts
    // there does not pass through it.
    FIdentName->installEventFilter(FIdentKeyFilter);
    connect(FIdentName, &QLineEdit::textChanged, this,
            &TGenerateCodePage::LabeledEditIdentNameChange);
    connect(FPartNum, &QLineEdit::textChanged, this, &TGenerateCodePage::EditPartNumChange);
    connect(FAsmDialect, &QComboBox::currentIndexChanged, this,
            &TGenerateCodePage::ComboBoxAsmDialectChange);
    connect(FLineEnds, &QComboBox::currentIndexChanged, this,
            &TGenerateCodePage::ComboBoxLineEndsChange);
    connect(FBaseFileName, &QLineEdit::textChanged, this,
            &TGenerateCodePage::FilenameEditResultFileNameChange);
    connect(FBrowse, &QToolButton::clicked, this, &TGenerateCodePage::BrowseBaseFileName);
}

// Skips equal text because setText, even with the same string, would move the cursor and drop the
// undo history. A different text does emit textChanged, so the box's change handler runs as if the
// user had typed it.
void TGenerateCodePage::SetBoxText(QLineEdit* box, const QString& text) {
    if (box->text() != text)
        box->setText(text);
}

void TGenerateCodePage::PageEntered() {
    // When the results were already shown on the way here, the flag is set and the costly fill is
    // not repeated. It is cleared below, so a later entry without such a fill shows the flow's
    // outputs again.
    if (!FShownSinceEntry)
        ShowGeneratedOutputs();
    FShownSinceEntry = false;
    FErrors.Guard([this] {
        SetBoxText(FBaseFileName,
                   FromCorePath(FFlow.ProposeBaseFileName(ToCorePath(WorkingPath()))));
        SetBoxText(FPartNum, FromCoreText(FFlow.Configuration.PartNumber));
        SetBoxText(FIdentName, FromCoreText(FFlow.Configuration.Identifier));
    });
    ShowCodeStyle();
    // Selecting the results tab can itself trigger RunPendingRegeneration, but no output belongs
    // to that tab, so texts left stale by the boxes above wait until their own tab is opened or
    // everything is saved.
    FTabs->setCurrentIndex(0);
}

// Copies the flow's style settings into the combo boxes. The signals are blocked until the
// function returns; otherwise the change handlers would write the values back and mark all four
// texts stale.
void TGenerateCodePage::ShowCodeStyle() {
    const QSignalBlocker blockDialect(FAsmDialect);
    const QSignalBlocker blockLineEnds(FLineEnds);
    FAsmDialect->setCurrentIndex(static_cast<int>(FFlow.AsmDialect()));
    const std::optional<quenlox::TLineEnd> lineEnds = FFlow.LineEnds();
    // Index 0 means no line end is set, and a set one is shown one place later. A TLineEnd of
    // value 1 appears at index 2, which ComboBoxLineEndsChange turns back into 2 - 1 = 1.
    FLineEnds->setCurrentIndex(lineEnds ? 1 + static_cast<int>(*lineEnds) : 0);
}

void TGenerateCodePage::ComboBoxAsmDialectChange() {
    FFlow.SetAsmDialect(FAsmDialect->currentIndex() == 1 ? quenlox::TAsmDialect::adGnu
                                                         : quenlox::TAsmDialect::adIntel);
    MarkOutputsStale(true);
}

void TGenerateCodePage::ComboBoxLineEndsChange() {
    const int index = FLineEnds->currentIndex();
    // Testing for 0 or less also covers -1, which Qt reports when nothing is selected; without
    // that, -1 would be cast to a TLineEnd of -2.
    FFlow.SetLineEnds(index <= 0 ? std::nullopt
                                 : std::optional(static_cast<quenlox::TLineEnd>(index - 1)));
    MarkOutputsStale(true);
}

// Both callbacks may be empty, as when PageEntered calls it. Results are shown first because they
// do not need the generated texts, which may still be in the making on another thread; awaitTexts
// must return before ShowGeneratedTexts reads them. If it raises, FShownSinceEntry stays unset and
// the next entry fills the page again.
void TGenerateCodePage::ShowGeneratedOutputs(const std::function<void(int)>& progress,
                                             const std::function<void()>& awaitTexts) {
    const auto report = [&progress](int position) {
        if (progress)
            progress(position);
    };
    // A new sweep regenerated all four texts: nothing typed is pending any more.
    FRegenerationTimer->stop();
    std::fill(std::begin(FStale), std::end(FStale), false);
    ShowResults();
    report(40);
    if (awaitTexts)
        awaitTexts();
    ShowGeneratedTexts();
    report(100);
    FShownSinceEntry = true;
}

// Refreshes the tolerance panel and the report from the flow. It runs after a sweep and after each
// change of the tolerances, and leaves the grid, the chart and the texts alone.
void TGenerateCodePage::ShowAccuracy() {
    std::string problem;
    std::optional<quenlox::TBudgetInput> budget = TBudgetPanel::InputOf(FFlow, problem);
    const auto& limit = FFlow.Tolerances().MaxBudget;
    FAccuracy->BudgetPanel()->ShowTolerances();
    // The budget and the limit are both optional: without a limit an empty value is passed, never
    // a zero that could be taken for a real limit. The budget and the problem text are moved, so
    // they must not be used after this call.
    FAccuracy->ShowReportOf(FFlow.AccuracyReportJob(), FFlow.Configuration.ResultTemperatureUnits,
                            std::move(budget), std::move(problem),
                            limit ? std::optional<long double>(limit->Value) : std::nullopt);
}

void TGenerateCodePage::ShowResults() {
    ShowAccuracy();
    FResultsModel->Reload();
    // The minimum width is computed after Reload so that it fits the new values: both columns, the
    // vertical scroll bar and the frame on either side. With columns of 60 and 80, a bar of 16 and
    // a frame of 1 it is 60 + 80 + 16 + 2 = 158.
    FResultsGrid->setMinimumWidth(
        FResultsGrid->ColumnTextWidth(0) + FResultsGrid->ColumnTextWidth(1) +
        FResultsGrid->verticalScrollBar()->sizeHint().width() + 2 * FResultsGrid->frameWidth());
    FResultsGrid->SetupResultsGrid();
    const quenlox::TResultsView& results = FFlow.Results();
    FErrors.Guard([&] {
        FResultChart->ShowResults(
            results.Temperatures(), results.ChartValues(),
            FromCoreText(std::string(quenlox::ResultsChartXTitle(results.Units()))));
    });
}

void TGenerateCodePage::ShowGeneratedTexts() {
    // The two arrays must list the outputs in the same order, which is also the order of
    // FShownTexts, FStale and the cases in RegenerateOutput.
    TCodeEditor* const editors[] = {FCHeader, FCSource, FAsmSource, FAsmInclude};
    const quenlox::TGeneratedTexts& generated = FFlow.GeneratedTexts();
    const quenlox::TGeneratedText* const texts[] = {&generated.CHeader, &generated.CSource,
                                                    &generated.AsmSource, &generated.AsmInclude};
    for (std::size_t i = 0; i < std::size(editors); ++i) {
        // A text of 100 000 rows costs a new layout and colouring: only changed ones.
        if (FShownTexts[i] == *texts[i])
            continue;
        // Remembered before it is shown, so the next call can compare against it. The lambda below
        // captures its own copy, so replacing this entry later does not change what it converts.
        FShownTexts[i] = *texts[i];
        editors[i]->ShowText(static_cast<qsizetype>(FShownTexts[i].size()),
                             [text = FShownTexts[i]] { return GeneratedTextForEditor(text); });
    }
}

// The boxes store their text at once (page 2 and Next read it from the configuration);
// the texts that depend on it are regenerated once typing pauses.
void TGenerateCodePage::LabeledEditIdentNameChange() {
    FFlow.SetIdentifier(ToCoreText(FIdentName->text()));
    MarkOutputsStale(true);
}

void TGenerateCodePage::EditPartNumChange() {
    FFlow.SetPartNumber(ToCoreText(FPartNum->text()));
    MarkOutputsStale(true);
}

void TGenerateCodePage::FilenameEditResultFileNameChange() {
    FFlow.SetBaseFileName(ToCorePath(FBaseFileName->text()));
    MarkOutputsStale(false);
}

// A new base file name affects only the C source (output 1); the other settings affect all four.
// Flags add up until an output is regenerated, and each call restarts the delay, so quick typing
// leads to a single run.
void TGenerateCodePage::MarkOutputsStale(bool allOutputs) {
    constexpr int kCSource = 1;
    for (int output = 0; output < 4; ++output)
        if (allOutputs || output == kCSource)
            FStale[output] = true;
    FRegenerationTimer->start();
}

bool TGenerateCodePage::RegenerationPending() const {
    return std::any_of(std::begin(FStale), std::end(FStale), [](bool stale) { return stale; });
}

// Makes stale outputs again: all of them before a save, otherwise only the one on the visible tab.
// After an identifier edit with the C source open, output 1 is made when the timer fires, while 0,
// 2 and 3 stay stale until their tab is opened or everything is saved.
void TGenerateCodePage::RunPendingRegeneration(bool allOutputs) {
    if (!RegenerationPending())
        return;
    FRegenerationTimer->stop();
    const int visible = OutputOfTab(FTabs->currentIndex());
    for (int output = 0; output < 4; ++output)
        if (FStale[output] && (allOutputs || output == visible))
            RegenerateOutput(output);
    ShowGeneratedTexts();
}

// Gives -1 for the results and accuracy tabs. That matches no output number, so on those tabs
// RunPendingRegeneration regenerates nothing unless all outputs are asked for.
int TGenerateCodePage::OutputOfTab(int tabIndex) const {
    const QWidget* tab = FTabs->widget(tabIndex);
    const QWidget* const editors[] = {FCHeader, FCSource, FAsmSource, FAsmInclude};
    for (int output = 0; output < 4; ++output)
        if (tab == editors[output])
            return output;
    return -1;
}

void TGenerateCodePage::RegenerateOutput(int output) {
    // Cleared before the generator runs, so an output whose generator raises an error is not tried
    // again on every tab change, but only once a later edit marks it.
    FStale[output] = false;
    FErrors.Guard([&] {
        switch (output) {
            case 0:
                FFlow.GenerateCHeader();
                break;
            case 1:
                FFlow.GenerateCSource();
                break;
            case 2:
                FFlow.GenerateAsmSource();
                break;
            default:
                FFlow.GenerateAsmInclude();
                break;
        }
    });
}

void TGenerateCodePage::BrowseBaseFileName() {
    FErrors.Guard([this] {
        // The dialog starts at the current name: its folder, and the name in the field.
        const QString current = FBaseFileName->text();
        const QFileInfo info(current);
        TFileDialogRequest request =
            FileRequest(txt::kBrowseCaption, txt::kBaseNameFilter, nullptr, WorkingPath(), nullptr);
        // For "/work/table" the dialog opens in "/work/" and proposes "table". A bare "table" has
        // no folder of its own, so the working path stays the start folder. absolutePath() has no
        // closing slash here, hence the added one.
        if (!current.isEmpty()) {
            request.proposedFileName = info.fileName();
            if (info.isAbsolute())
                request.initialFolder = info.absolutePath() + u'/';
        }
        const QString path = FErrors.Ui().GetSaveFileName(this, request);
        // An empty path means the dialog was cancelled, and the name stays. Otherwise setText is
        // enough: textChanged stores the name in the flow and marks the C source stale.
        if (!path.isEmpty())
            FBaseFileName->setText(path);
    });
}

void TGenerateCodePage::SaveAllGeneratedCodeExecute() {
    // Must come before the save: texts on tabs the user has not opened since the last edit may
    // still be stale, and the timer may not have fired yet.
    RunPendingRegeneration(true);
    FErrors.Guard([this] {
        const quenlox::TSaveResult result = FFlow.SaveGeneratedCode(
            [](const std::string& folder) { SetWorkingPath(FromCorePath(folder)); });
        FErrors.Ui().ShowInformation(this, QString::fromUtf8(kApplicationTitle),
                                     FromCoreText(result.Message));
    });
}

void TGenerateCodePage::SaveResGridExecute() {
    FErrors.Guard([this] {
        const QString path = FErrors.Ui().GetSaveFileName(
            this, FileRequest(txt::kSaveResGridCaption, txt::kResultsCsvFilter,
                              txt::kResultsCsvProposedName, WorkingPath(), txt::kResultsCsvSuffix));
        if (path.isEmpty())
            return;
        // Set before the table is written, so the next dialog starts in the chosen folder even if
        // writing fails.
        SetWorkingPathFromFile(path);
        FFlow.SaveResultsTable(ToCorePath(path));
        FResultsGrid->SetupResultsGrid();
    });
}

// Sets both check marks itself, so exactly one of the two scale actions is checked, even when the
// user picks the active one again. setChecked does not emit triggered, so the two handlers cannot
// call each other.
void TGenerateCodePage::LinearResChartExecute() {
    FResultChart->SetLogarithmic(false);
    FActions.Action(QStringLiteral("LinearResChart"))->setChecked(true);
    FActions.Action(QStringLiteral("LogarithmicScaleResChart"))->setChecked(false);
}

void TGenerateCodePage::LogarithmicScaleResChartExecute() {
    FResultChart->SetLogarithmic(true);
    FActions.Action(QStringLiteral("LogarithmicScaleResChart"))->setChecked(true);
    FActions.Action(QStringLiteral("LinearResChart"))->setChecked(false);
}

void TGenerateCodePage::ShowPointsExecute() {
    // Qt toggles a checkable action before it emits triggered, so isChecked() already gives the
    // new state.
    FResultChart->SetShowPoints(FActions.Action(QStringLiteral("ShowPoints"))->isChecked());
}

}  // namespace quenlox::app
