/*
 * Lets the user describe a sensor's characteristic as coefficients, measured data or sensor
 * inputs, and draws its resistance over a chosen temperature range. Input goes from the widgets to
 * the page object of the flow, which holds the grids, the form, the chart and the fit report; the
 * Show methods then copy that state back into the widgets. Handlers therefore change the page
 * first, under the error guard, and refresh afterwards, whether or not the change succeeded. A
 * failing cell is remembered while the error passes and is selected once the grids have been
 * refreshed.
 */
#include "SelectApproxMethodPage.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "AccuracyFigures.h"
#include "ActionList.h"
#include "AppException.h"
#include "CoreText.h"
#include "OpenEdits.h"
#include "PageHelpers.h"
#include "RadioGroup.h"
#include "ResistanceChartView.h"
#include "StringGridView.h"
#include "TemperatureKeyFilter.h"
#include "UiServices.h"
#include "UiTexts.h"
#include "WorkingPath.h"
#include "flow/CharacteristicInput.h"
#include "flow/Flow.h"
#include "flow/SelectorItems.h"
#include "model/CallendarVanDusen.h"
#include "model/SiliconPtc.h"
#include "util/Error.h"

namespace quenlox::app {

namespace {

constexpr int kPageHelpContext = 184;
// The result panel's topic while it shows Steinhart-Hart coefficients; ShowFormPanels swaps it for
// the sensor topic in the other forms.
constexpr int kResultingCoefficientsHelpContext = 241;
/// The platinum RTD, the silicon PTC and the R-T table.
constexpr int kSensorHelpContext = 242;
// The least width of the data column. The temperature and resistance columns take 60 + 96 = 156 of
// it, which leaves 76 for the residuals, the frame and the scroll bar.
constexpr int kDataGridWidth = 232;
constexpr int kTemperatureColumnWidth = 60;
constexpr int kResistanceColumnWidth = 96;
// ShowCoefficientsGrid derives the grid's fixed height from this number, so rows of another height
// would be cut off or leave a gap, as that grid has no scroll bars.
constexpr int kGridRowHeight = 22;
constexpr int kLeftColumnWidth = 258;

QString Text(const char* text) {
    return QString::fromUtf8(text);
}

QStringList Items(std::initializer_list<const char*> items) {
    QStringList result;
    for (const char* item : items) result.append(Text(item));
    return result;
}

// Returns the widget it was given, with its own type, so that creating, naming and storing fit in
// one expression. A help context of 0 or less and a null hint leave the respective property unset.
template <typename Widget>
Widget* Named(Widget* widget, const char* objectName, int helpContext, const char* hint = nullptr) {
    widget->setObjectName(Text(objectName));
    if (helpContext > 0)
        widget->setProperty(kHelpContextProperty, helpContext);
    if (hint != nullptr)
        widget->setToolTip(Text(hint));
    return widget;
}

/// A toolbar item with a caption of its own that runs `action` and follows its state.
QToolButton* ToolBarItem(QToolBar* toolBar, QAction* action, const char* caption,
                         QStyle::StandardPixmap icon, bool iconOnly) {
    // The item is an action separate from `action` because its caption differs. Caption and tool
    // tip are copied once here; afterwards it follows the enabled state alone.
    auto* item = new QAction(toolBar->style()->standardIcon(icon), Text(caption), toolBar);
    // A tool button shows the icon text: with its "&" the caption is the button's access key.
    item->setIconText(Text(caption));
    item->setObjectName(action->objectName() + QStringLiteral("Item"));
    item->setToolTip(action->toolTip());
    item->setEnabled(action->isEnabled());
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    // With the item as context object the connection ends when the item is destroyed, so the
    // lambda cannot run on a dangling pointer.
    QObject::connect(action, &QAction::changed, item,
                     [item, action] { item->setEnabled(action->isEnabled()); });
    auto* button = new QToolButton(toolBar);
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    button->setDefaultAction(item);
    button->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    toolBar->addWidget(button);
    return button;
}

/// `column` in a frameless area that scrolls up and down when the window is too low for
/// everything the form shows there.
/// A word-wrapped label as high as its text needs at its width: a layout asks a label for
/// no more than a line otherwise, and a column that scrolls would squeeze it.
void FitWrappedLabel(QLabel* label) {
    // A label that does not wrap keeps its minimum. heightForWidth can return -1, for instance for
    // a label without text, and the 0 put in its place means no minimum height.
    if (label->wordWrap())
        label->setMinimumHeight(std::max(0, label->heightForWidth(label->width())));
}

/// FitWrappedLabel whenever a label is resized or shown.
class TWrappedTextHeight : public QObject {
  public:
    using QObject::QObject;

  protected:
    // The label already has its new width when a Resize event arrives, so the height can be
    // computed here. Setting the height does not change the width, so the resize that may follow
    // gives the same result and the process settles. The event is passed on, as the label needs it
    // too.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label != nullptr && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                 event->type() == QEvent::Polish))
            FitWrappedLabel(label);
        return QObject::eventFilter(watched, event);
    }
};

// Call this with a finished column: the filter is installed on the labels that exist now, and a
// label added later would not be fitted. The filter belongs to the column and lives as long as it
// does. The area is created under the column's parent before setWidget moves the column into the
// area.
QScrollArea* Scrolled(QWidget* column, const char* objectName) {
    auto* wrapped = new TWrappedTextHeight(column);
    // Some labels wrap in some forms only.
    for (QLabel* label : column->findChildren<QLabel*>()) label->installEventFilter(wrapped);
    auto* area = new QScrollArea(column->parentWidget());
    area->setObjectName(Text(objectName));
    // The column's controls take the focus, not the area around them.
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(column);
    // Room for the vertical scroll bar is added because the horizontal one is off: a column of 258
    // with a bar of 17 needs 275, or its right edge could not be reached.
    area->setMinimumWidth(column->minimumWidth() + area->verticalScrollBar()->sizeHint().width());
    return area;
}

// Sets two palette roles because labels draw their text in WindowText and line edits in Text. The
// normal colours come from the style's standard palette, so nothing has to be remembered while the
// warning is on.
void SetWarningColour(QWidget* widget, bool warning) {
    QPalette colours = widget->palette();
    const QColor text =
        warning ? QColor(Qt::red) : widget->style()->standardPalette().color(QPalette::WindowText);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(
        QPalette::Text,
        warning ? QColor(Qt::red) : widget->style()->standardPalette().color(QPalette::Text));
    widget->setPalette(colours);
}

}  // namespace

// Builds the widgets and connections but does not fill them from the flow; ShowStartState or
// ShowFlowState does that. The key filter is created in the initialiser list because
// BuildChartColumn already installs it on the range edits.
TSelectApproxMethodPage::TSelectApproxMethodPage(quenlox::TQuenloxFlow& flow, TActionList& actions,
                                                 TAppExceptionHandler& errors, QWidget* parent)
    : TWizardPage(parent),
      FFlow(flow),
      FPage(flow.Characteristic),
      FActions(actions),
      FErrors(errors),
      FKeyFilter(new TTemperatureKeyFilter(errors.Ui(), flow.DecimalSeparator(), this)) {
    Named(this, "WizardSelectApproxMethodPage", kPageHelpContext);
    setWindowTitle(Text(txt::kPage1Title));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 8, 4, 6);
    layout->setSpacing(8);
    // The chart takes the extra room; the splitters let the user widen the data grid.
    QWidget* left = Scrolled(BuildLeftColumn(), "ScrollAreaLeftColumn");
    QWidget* dataColumn = Scrolled(BuildDataColumn(), "ScrollAreaDataColumn");
    QSplitter* columns = NewSplitter(Qt::Horizontal, this, "SplitterCharacteristicPage",
                                     {{left, 0}, {dataColumn, 0}, {BuildChartColumn(), 1}});
    layout->addWidget(columns);
    ConnectActions();
    // Ctrl+Z on the page (a field or an open cell takes it for its own text first).
    auto* undo = new QAction(this);
    undo->setObjectName(QStringLiteral("UndoDataGrid"));
    undo->setShortcut(QKeySequence::Undo);
    // The shortcut works while the focus is on the page or on one of its children. It takes effect
    // through addAction, as an action that belongs to no widget gets no key presses.
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(undo);
    connect(undo, &QAction::triggered, this, &TSelectApproxMethodPage::UndoDataGridExecute);
}

// Without a replacement to undo, chart and grids stay untouched. Otherwise the chart is drawn from
// the restored data first, and the grids are reloaded last so that they show the state the drawing
// left.
void TSelectApproxMethodPage::UndoDataGridExecute() {
    if (!FPage.CanUndoDataReplacement())
        return;
    FErrors.Guard([this] { FPage.UndoDataReplacement(); });
    RedrawChart();
    ShowGrids();
}

int TSelectApproxMethodPage::PageHelpContext() const {
    return kPageHelpContext;
}

QWidget* TSelectApproxMethodPage::BuildLeftColumn() {
    auto* column = new QWidget(this);
    column->setMinimumWidth(kLeftColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QStringList forms;
    for (const char* item : txt::kFunctionFormItems) forms.append(Text(item));
    FFunctionForm = Named(new TRadioGroup(Text(txt::kFunctionFormCaption), forms, column, 2),
                          "RadioGroupFunctionForm", 163, txt::kFunctionFormHint);
    FThermistorType =
        Named(new TRadioGroup(Text(txt::kThermistorTypeCaption),
                              Items({txt::kThermistorTypeItems[0], txt::kThermistorTypeItems[1]}),
                              column),
              "ThermistorTypeRadio", 104, txt::kThermistorTypeHint);

    auto* formula =
        Named(new QGroupBox(Text(txt::kFormulaGroupCaption), column), "GroupBoxFormula", 169);
    FFormulaGroup = formula;
    FEquation = Named(new QLabel(Text(txt::kEquationHtml), formula), "ImageEquation", 171,
                      txt::kEquationHint);
    FEquation->setTextFormat(Qt::RichText);
    FEquation->setAlignment(Qt::AlignCenter);
    FEquation->setWordWrap(true);
    FDescription =
        Named(new QLabel(formula), "LabelCharacteristicDescription", 169, txt::kDescriptionHint);
    FDescription->setWordWrap(true);
    FDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* formulaLayout = new QVBoxLayout(formula);
    formulaLayout->addWidget(FEquation);
    formulaLayout->addWidget(FDescription);

    auto* coefficients =
        Named(new QGroupBox(Text(txt::kCoefficientsGroupCaption), column), "Coefficients", 103);
    FCoefficientsGroup = coefficients;
    FCoefficientsModel = new TStringGridModel(FPage.CoefficientsGrid, 1, this);
    FCoefficientsModel->SetColumnHints(
        Items({txt::kCoefficientNameHint, txt::kCoefficientValueHint}));
    FCoefficientsGrid = Named(new TStringGridView(FCoefficientsModel, {}, coefficients),
                              "CoefficientsGrid", 161, txt::kCoefficientsGridHint);
    // No scroll bars are needed, as ShowCoefficientsGrid fixes the grid's size to its rows and
    // columns.
    FCoefficientsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FCoefficientsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* coefficientsLayout = new QVBoxLayout(coefficients);
    coefficientsLayout->setContentsMargins(6, 6, 6, 6);
    coefficientsLayout->addWidget(FCoefficientsGrid, 0, Qt::AlignHCenter);

    FTemperatureUnits =
        Named(new TRadioGroup(
                  Text(txt::kTemperatureUnitsCaption),
                  Items({txt::kTemperatureUnitsItems[0], txt::kTemperatureUnitsItems[1]}), column),
              "RadioGroupTemperatureUnits", 166, txt::kTemperatureUnitsHint);

    for (QWidget* widget :
         {static_cast<QWidget*>(FFunctionForm), static_cast<QWidget*>(FThermistorType),
          static_cast<QWidget*>(formula), static_cast<QWidget*>(coefficients),
          static_cast<QWidget*>(FTemperatureUnits)})
        layout->addWidget(widget);
    // Takes up the spare height, so that the groups stay together at the top when ShowFormPanels
    // hides some of them.
    layout->addStretch();

    connect(FFunctionForm, &TRadioGroup::Clicked, this,
            &TSelectApproxMethodPage::RadioGroupFunctionFormClick);
    connect(FThermistorType, &TRadioGroup::Clicked, this,
            &TSelectApproxMethodPage::ThermistorTypeRadioClick);
    connect(FTemperatureUnits, &TRadioGroup::Clicked, this,
            &TSelectApproxMethodPage::RadioGroupTemperatureUnitsClick);
    // The page must take the edit before ShowCoefficientsGrid runs, because that also refreshes
    // the result panel, whose coefficients are asked from the page.
    connect(FCoefficientsModel, &TStringGridModel::CellEdited, this, [this] {
        FPage.CoefficientsEdited();
        ShowCoefficientsGrid();
        // A drawing of the coefficients typed before would be stale; in the table form the
        // next drawing fits the data and does not read the grid.
        if (FPage.Form() != quenlox::TRepresentationForm::rfTable)
            RedrawChart();
    });
    return column;
}

QWidget* TSelectApproxMethodPage::BuildDataColumn() {
    auto* column = new QWidget(this);
    column->setMinimumWidth(kDataGridWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    // The tool bar, the data grid and the fit report share this panel so that ShowFormPanels can
    // hide them in one step. They are created with the column as parent, and the panel's layout
    // makes them children of the panel.
    FDataPanel = new QWidget(column);
    columnLayout->addWidget(FDataPanel, 1);
    columnLayout->addWidget(BuildResultPanel(column));
    // The data panel has a stretch factor of 1 and takes the spare height while it is visible.
    // When it is hidden this stretch takes it instead, and the result panel stays at the top.
    columnLayout->addStretch();

    auto* layout = new QVBoxLayout(FDataPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(BuildDataToolBar(column));

    FDataModel = new TStringGridModel(FPage.DataGrid, 0, this);
    FDataModel->SetColumnHints(Items({txt::kTemperatureCellHint, "", txt::kResidualCellHint}));
    // The residuals are not part of the page's data grid: this third column asks the page for its
    // text by row, which is why a repaint is enough to bring it up to date.
    FDataModel->SetExtraColumn(Text(txt::kResidualColumnTitle),
                               [this](int row) { return FromCoreText(FPage.ResidualCell(row)); });
    FDataGrid = Named(new TStringGridView(FDataModel, {true, true}, column), "DataGrid", 159,
                      txt::kDataGridHint);
    FDataGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The residual column takes what the others leave.
    FDataGrid->horizontalHeader()->setStretchLastSection(true);
    FDataGrid->horizontalHeader()->setMinimumSectionSize(kGridRowHeight);
    layout->addWidget(FDataGrid, 1);
    FFitReportLine = Named(new QLabel(column), "LabelFitReport", 240, txt::kFitReportHint);
    FFitReportLine->setWordWrap(true);
    layout->addWidget(FFitReportLine);
    // Shared by single cell edits and row edits. The page learns of the change first, since
    // ShowFitReport then reads the report and the residuals from it. The curve is not redrawn
    // here.
    const auto dataEdited = [this] {
        FPage.DataEdited();
        ShowFitReport();
    };
    connect(FDataModel, &TStringGridModel::CellEdited, this, dataEdited);
    connect(FDataModel, &TStringGridModel::RowsEdited, this, dataEdited);
    return column;
}

QWidget* TSelectApproxMethodPage::BuildResultPanel(QWidget* parent) {
    // The forms typed into the coefficient grid need no data grid: their column shows what
    // the inputs give instead.
    auto* panel = Named(new QGroupBox(Text(txt::kResultingCoefficientsCaption), parent),
                        "GroupBoxResultingCoefficients", kResultingCoefficientsHelpContext,
                        txt::kResultingCoefficientsHint);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(8);
    FResultEquation = new QLabel(panel);
    FResultEquation->setObjectName(QStringLiteral("LabelResultEquation"));
    FResultEquation->setTextFormat(Qt::RichText);
    FResultEquation->setWordWrap(true);
    FResultSteinhartHart = new QLabel(Text(txt::kEquationHtml), panel);
    FResultSteinhartHart->setTextFormat(Qt::RichText);
    FResultSteinhartHart->setAlignment(Qt::AlignCenter);
    FResultingCoefficients =
        Named(new QLabel(panel), "LabelResultingCoefficients", kResultingCoefficientsHelpContext,
              txt::kResultingCoefficientsHint);
    FResultingCoefficients->setWordWrap(true);
    FResultingCoefficients->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QWidget* widget :
         {static_cast<QWidget*>(FResultEquation), static_cast<QWidget*>(FResultSteinhartHart),
          static_cast<QWidget*>(FResultingCoefficients)})
        layout->addWidget(widget);
    FResultPanel = panel;
    // Hidden until ShowFormPanels finds a form whose inputs are typed into the coefficient grid.
    panel->hide();
    return panel;
}

// The icon-only items keep their caption as the action's text, while the other buttons show it
// beside the icon. The actions must exist in the action list before the page is built, as their
// names, tool tips and states are read here.
QToolBar* TSelectApproxMethodPage::BuildDataToolBar(QWidget* parent) {
    auto* toolBar = Named(new QToolBar(parent), "ActionToolBarCSVGrid", 160);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContentsMargins(0, 0, 0, 0);
    toolBar->layout()->setSpacing(0);
    ToolBarItem(toolBar, FActions.Action(QStringLiteral("ClearGrid")), txt::kClearGridItem,
                QStyle::SP_DialogResetButton, false);
    ToolBarItem(toolBar, FActions.Action(QStringLiteral("LoadCSV")), txt::kLoadCSVItem,
                QStyle::SP_DialogOpenButton, true);
    ToolBarItem(toolBar, FActions.Action(QStringLiteral("SaveAsCSV")), txt::kSaveAsCSVItem,
                QStyle::SP_DialogSaveButton, false);
    ToolBarItem(toolBar, FActions.Action(QStringLiteral("SortCSV")), txt::kSortCSVItem,
                QStyle::SP_ArrowDown, true);
    return toolBar;
}

QWidget* TSelectApproxMethodPage::BuildChartColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    FChart = new TResistanceChartView(column);
    Named(FChart, "ResistanceChart", 176, txt::kResistanceChartHint);
    FChart->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(FChart);
    menu->setObjectName(QStringLiteral("PopupMenu"));
    // The two scale actions stand in the menu themselves, so it shows the check marks that
    // ScaleResistanceAxisExecute sets. Copy gets an item with its own caption, which just triggers
    // the shared action.
    menu->addAction(FActions.Action(QStringLiteral("ScaleResistanceLinearAxis")));
    menu->addAction(FActions.Action(QStringLiteral("ScaleResistanceLogarithmicAxis")));
    menu->addSeparator();
    QAction* copy = FActions.Action(QStringLiteral("CopyToClipBoard"));
    QAction* copyItem = menu->addAction(Text(txt::kCopyToClipBoardItem), copy, &QAction::trigger);
    copyItem->setObjectName(QStringLiteral("CopyToClipBoardItem"));
    copyItem->setToolTip(copy->toolTip());
    connect(FChart, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& position) { menu->popup(FChart->mapToGlobal(position)); });
    layout->addWidget(FChart, 1);

    FChartTempMinLabel =
        Named(new QLabel(column), "LabelChartTempMin", 173, txt::kChartTempMinHint);
    FChartTempMaxLabel =
        Named(new QLabel(column), "LabelChartTempMax", 174, txt::kChartTempMaxHint);
    // The preset texts are written with a point and must match what the page reads: with a comma
    // as separator, "1.5" becomes "1,5".
    const QChar separator = QChar::fromLatin1(FFlow.DecimalSeparator());
    FChartTempMin =
        Named(new QLineEdit(Text(txt::kChartTempMinText).replace(u'.', separator), column),
              "EditChartTempMin", 177, txt::kChartTempMinHint);
    FChartTempMax =
        Named(new QLineEdit(Text(txt::kChartTempMaxText).replace(u'.', separator), column),
              "EditChartTempMax", 178, txt::kChartTempMaxHint);
    auto* refresh = Named(new QPushButton(Text(txt::kRefreshChartButton), column), "BitBtn1", 179);
    refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh->setToolTip(FActions.Action(QStringLiteral("RefreshChart"))->toolTip());
    refresh->setMinimumWidth(refresh->sizeHint().width());
    connect(refresh, &QPushButton::clicked, FActions.Action(QStringLiteral("RefreshChart")),
            &QAction::trigger);

    auto* range = new QGridLayout;
    range->setHorizontalSpacing(8);
    range->setVerticalSpacing(2);
    // Refresh Chart below the two ends, so that the column stays narrow on a small screen.
    range->addWidget(FChartTempMinLabel, 0, 0);
    range->addWidget(FChartTempMin, 1, 0);
    range->addWidget(FChartTempMaxLabel, 0, 2, Qt::AlignRight);
    range->addWidget(FChartTempMax, 1, 2, Qt::AlignRight);
    range->addWidget(refresh, 2, 0, 1, 3, Qt::AlignHCenter);
    // The empty middle column takes the extra width, which keeps the minimum at the left edge and
    // the maximum at the right.
    range->setColumnStretch(1, 1);
    // Tab runs as laid out: minimum, maximum, Refresh Chart.
    setTabOrder(FChartTempMin, FChartTempMax);
    setTabOrder(FChartTempMax, refresh);
    FChartTempMinLabel->setBuddy(FChartTempMin);
    FChartTempMaxLabel->setBuddy(FChartTempMax);
    for (QLineEdit* edit : {FChartTempMin, FChartTempMax}) {
        edit->setFixedWidth(64);
        FKeyFilter->Install(edit);
        // Connected after the preset texts are in, so these do not run the handler. Later calls of
        // setText from code do run it, unless the edit's signals are blocked as in DrawFlowCurve.
        connect(edit, &QLineEdit::textChanged, this, &TSelectApproxMethodPage::ChartTempChange);
    }
    layout->addLayout(range);
    return column;
}

void TSelectApproxMethodPage::ConnectActions() {
    // Each handler is tied to the page as context object, so it is disconnected when the page is
    // destroyed even if the action lives on. The lambdas below take no argument and so drop the
    // checked flag of triggered.
    const auto on = [this](const char* name, auto handler) {
        connect(FActions.Action(Text(name)), &QAction::triggered, this, handler);
    };
    on("ClearGrid", [this] { ClearGridExecute(); });
    on("SortCSV", [this] { SortCSVExecute(); });
    on("LoadCSV", [this] { LoadCSVExecute(); });
    on("SaveAsCSV", [this] { SaveAsCSVExecute(); });
    on("RefreshChart", [this] { RefreshChartExecute(); });
    on("ScaleResistanceLinearAxis", [this] { ScaleResistanceAxisExecute(false); });
    on("ScaleResistanceLogarithmicAxis", [this] { ScaleResistanceAxisExecute(true); });
    on("CopyToClipBoard", [this] { FErrors.Guard([this] { FChart->CopyToClipboard(); }); });
}

// Puts the page into its initial form. The form is selected before ApplyControls, which reads it
// back for the selectors, and the coefficient grid is set up before its values are written.
// ShowGrids comes last because it displays what these steps left in the page's grids.
void TSelectApproxMethodPage::ShowStartState() {
    FChart->SetLogarithmic(false);
    ShowChart();
    FPage.SelectAnalyticalForm();
    ApplyControls();
    UpdateTemperatureUnitLabels();
    FPage.UpdateDataGridHeaders();
    FPage.SetupCoefficientsGrid();
    FPage.ShowCoefficients();
    ShowGrids();
}

// Shows a flow whose inputs are already set. The curve is drawn between ApplyControls and the
// second ShowGrids, so that grids, fit report and thermistor type reflect the drawing rather than
// the state before it.
void TSelectApproxMethodPage::ShowFlowState() {
    ApplyControls();
    DrawFlowCurve();
    ShowGrids();
    ShowChart();
}

void TSelectApproxMethodPage::DrawFlowCurve() {
    // Without a measured range the edits keep their texts, and the curve is drawn over those.
    if (const auto rangeTexts = FPage.MeasuredRangeTexts()) {
        // The edits' change handler would also move the sweep range: the applied one stays.
        const QSignalBlocker blockMin(FChartTempMin);
        const QSignalBlocker blockMax(FChartTempMax);
        FChartTempMin->setText(FromCoreText(rangeTexts->MinText));
        FChartTempMax->setText(FromCoreText(rangeTexts->MaxText));
    }
    try {
        // This runs outside the error guard: a quenlox::Error ends here without a message, while
        // other exceptions go on to the caller.
        FPage.DrawChart(ChartTempMinText(), ChartTempMaxText());
    } catch (const quenlox::Error&) {
        // The range edits hold what the user typed before: a range that cannot be drawn
        // leaves the chart empty, as the inputs themselves were applied.
    }
}

// Reads the characteristic and reports whether it was accepted. The error cell is recorded inside
// the guard, before the exception is handled there. The refresh runs in both cases, and the cell
// is selected last so that reloading the grids cannot undo the selection.
bool TSelectApproxMethodPage::NextPressed() {
    const bool accepted =
        FErrors.Guard([this] { RememberErrorCell([this] { FPage.ReadCharacteristic(); }); });
    ShowGrids();
    ShowChart();
    SelectErrorCell();
    return accepted;
}

// Clears the cell of an earlier error before it runs `body`, so that a success, or an error of
// another type, leaves nothing to select. The error is thrown on unchanged for the surrounding
// guard to handle.
void TSelectApproxMethodPage::RememberErrorCell(const std::function<void()>& body) {
    FErrorCell = {};
    try {
        body();
    } catch (const quenlox::Error& error) {
        FErrorCell = error.Position();
        throw;
    }
}

void TSelectApproxMethodPage::SelectErrorCell() {
    if (!FErrorCell.Known())
        return;
    // A bad cell is in the grid of the form being read: row and column count from 1.
    TStringGridView* grid = quenlox::IsDataForm(FPage.Form()) ? FDataGrid : FCoefficientsGrid;
    const QModelIndex cell = grid->model()->index(FErrorCell.Line - 1, FErrorCell.Column - 1);
    // Forgotten before the check below, so that one error moves the focus at most once.
    FErrorCell = {};
    if (!cell.isValid())
        return;
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
}

// ApplyControls runs even when the page refuses the form: it sets the selector from the form the
// page holds, so the radio button cannot disagree with it.
void TSelectApproxMethodPage::RadioGroupFunctionFormClick(int index) {
    FErrors.Guard([this, index] { FPage.SelectForm(quenlox::FormOfItem(index)); });
    // The form's kept inputs are drawn as they stand; inputs that cannot be read yet leave
    // the chart empty without a box.
    FPage.TryDrawChart(ChartTempMinText(), ChartTempMaxText());
    ApplyControls();
    ShowChart();
}

void TSelectApproxMethodPage::ThermistorTypeRadioClick(int index) {
    FErrors.Guard([this, index] { FPage.SetThermistorType(quenlox::ThermistorTypeOfItem(index)); });
}

// The labels and the selector are set from the stored units, so a refused change puts the selector
// back. The range edits keep their numbers here, and the redraw passes those same texts to the
// page after the units have been set.
void TSelectApproxMethodPage::RadioGroupTemperatureUnitsClick(int index) {
    FErrors.Guard([this, index] { FPage.SetInputUnits(quenlox::InputUnitsOfItem(index)); });
    UpdateTemperatureUnitLabels();
    RedrawChart();
    ShowGrids();
}

void TSelectApproxMethodPage::ClearGridExecute() {
    // Text still in an open cell is committed before the grid is emptied, so that its editor
    // cannot write an old value into the cleared grid later.
    CommitOpenEdits(this);
    FErrors.Guard([this] { FPage.ClearData(); });
    RedrawChart();
    ShowGrids();
}

// Differs from ChartTempChange in leaving the grids to its callers, which reload them afterwards
// where needed.
void TSelectApproxMethodPage::RedrawChart() {
    // Silently, as the range edits do: a drawing that fails leaves the chart emptied.
    FPage.SetChartRange(ChartTempMinText(), ChartTempMaxText());
    ShowChart();
}

void TSelectApproxMethodPage::SortCSVExecute() {
    // Commits first, so that a value still being typed takes part in the sort.
    CommitOpenEdits(this);
    FErrors.Guard([this] { FPage.SortData(); });
    ShowGrids();
}

// Loads a data file and, when it yields a measured range, fits the sweep, the range edits and the
// chart to it. Cancelling the dialog changes nothing but the cell edit committed before. The
// refresh after the guard also runs when loading fails, so that the widgets show the state the
// page was left in.
void TSelectApproxMethodPage::LoadCSVExecute() {
    CommitOpenEdits(this);
    TFileDialogRequest request{Text(txt::kLoadCsvCaption), Text(txt::kCsvFilter),
                               Text(txt::kCsvProposedName), WorkingPath(), Text(txt::kCsvSuffix)};
    const QString path = FErrors.Ui().GetOpenFileName(this, request);
    if (path.isEmpty())
        return;
    FErrors.Guard([this, &path] {
        RememberErrorCell([this, &path] {
            // The working path is handed over as a callback, so LoadDataFile decides when the
            // file's folder is remembered.
            const auto rangeTexts =
                FPage.LoadDataFile(ToCorePath(path), [&path] { SetWorkingPathFromFile(path); });
            // Shown before the sweep and the drawing, which can still fail: the rows are then
            // already in the grid while the error is handled.
            ShowGrids();
            if (!rangeTexts)
                return;
            FFlow.SweepOverMeasuredRange();
            // These calls run ChartTempChange twice, the first time with the new minimum and the
            // old maximum: with 0 to 100 in the edits and data from 20 to 150, it sees 20 to 100
            // and then 20 to 150. The drawing below comes last and replaces those intermediate
            // ones.
            FChartTempMin->setText(FromCoreText(rangeTexts->MinText));
            FChartTempMax->setText(FromCoreText(rangeTexts->MaxText));
            // Takes the ends from the data itself instead of the edits' texts, so the curve does
            // not depend on how the texts were rounded.
            FPage.DrawResistanceChart(FFlow.MeasuredData().MinTemperature,
                                      FFlow.MeasuredData().MaxTemperature);
        });
    });
    ShowGrids();
    ShowChart();
    SelectErrorCell();
}

void TSelectApproxMethodPage::SaveAsCSVExecute() {
    CommitOpenEdits(this);
    TFileDialogRequest request{Text(txt::kSaveCsvCaption), Text(txt::kCsvFilter),
                               Text(txt::kCsvProposedName), WorkingPath(), Text(txt::kCsvSuffix)};
    const QString path = FErrors.Ui().GetSaveFileName(this, request);
    if (path.isEmpty())
        return;
    // Remembered before the file is written, so the chosen folder is kept even when saving fails.
    SetWorkingPathFromFile(path);
    FErrors.Guard([this, &path] { FPage.SaveDataFile(ToCorePath(path)); });
}

// Draws the same range as ChartTempChange, but through DrawChart under the guard, so an input that
// cannot be drawn is reported and its cell selected instead of passing silently.
void TSelectApproxMethodPage::RefreshChartExecute() {
    CommitOpenEdits(this);
    FErrors.Guard([this] {
        RememberErrorCell([this] { FPage.DrawChart(ChartTempMinText(), ChartTempMaxText()); });
    });
    ShowGrids();
    ShowChart();
    SelectErrorCell();
}

// Runs on each change of a range edit, so a number still being typed reaches the page as it
// stands. That is why it uses the silent SetChartRange; an end out of range shows as red text
// through ShowChart.
void TSelectApproxMethodPage::ChartTempChange() {
    FPage.SetChartRange(ChartTempMinText(), ChartTempMaxText());
    ShowGrids();
    ShowChart();
}

void TSelectApproxMethodPage::ScaleResistanceAxisExecute(bool logarithmic) {
    FChart->SetLogarithmic(logarithmic);
    // Both check marks are set here, so one of the two is on whichever was triggered. setChecked
    // does not emit triggered, the signal the handlers are connected to, and so cannot call this
    // again.
    FActions.Action(QStringLiteral("ScaleResistanceLinearAxis"))->setChecked(!logarithmic);
    FActions.Action(QStringLiteral("ScaleResistanceLogarithmicAxis"))->setChecked(logarithmic);
}

// Sets the selectors and enabled states from the page. The enum values are cast straight to item
// indexes, so the items of both radio groups must stand in the order of their enums; a value
// inserted into an enum needs an item at the same place.
void TSelectApproxMethodPage::ApplyControls() {
    const quenlox::TPageControls& controls = FPage.Controls();
    FActions.SetCategoryEnabled(QStringLiteral("CSV"), controls.CSVActionsEnabled);
    FDataGrid->setEnabled(controls.DataGridEnabled);
    FThermistorType->setEnabled(controls.ThermistorTypeEnabled);
    FThermistorType->SetItemIndex(static_cast<int>(controls.ThermistorType));
    FFunctionForm->SetItemIndex(static_cast<int>(FPage.Form()));
    UpdateTemperatureUnitLabels();
    ShowGrids();
}

void TSelectApproxMethodPage::ShowGrids() {
    FCoefficientsModel->Reload();
    // The titles are set before the reload so that it shows them together with the new rows. The
    // third column gets no width below: as the last section it stretches over what remains.
    FDataModel->SetShownTitles(
        {FromCoreText(FPage.ShownDataGridTitle(0)), FromCoreText(FPage.ShownDataGridTitle(1))});
    ShowCoefficientsGrid();
    FDataModel->Reload();
    FDataGrid->setColumnWidth(0, kTemperatureColumnWidth);
    FDataGrid->setColumnWidth(1, kResistanceColumnWidth);
    ShowFitReport();
}

void TSelectApproxMethodPage::ShowCoefficientsGrid() {
    using quenlox::TRepresentationForm;
    const TRepresentationForm form = FPage.Form();
    const auto hints = [](const char* name, const char* value) { return Items({name, value}); };
    switch (form) {
        case TRepresentationForm::rfBeta:
            FCoefficientsModel->SetColumnHints(hints(txt::kBetaNameHint, txt::kBetaValueHint));
            break;
        case TRepresentationForm::rfPoints:
            FCoefficientsModel->SetColumnHints(hints(txt::kPointsNameHint, txt::kPointsValueHint));
            break;
        case TRepresentationForm::rfRtd:
            FCoefficientsModel->SetColumnHints(hints(txt::kRtdNameHint, txt::kRtdValueHint));
            break;
        case TRepresentationForm::rfKty:
            FCoefficientsModel->SetColumnHints(hints(txt::kKtyNameHint, txt::kKtyValueHint));
            break;
        // The remaining forms share the hints for plain coefficients, so a new form gets these
        // until it has a case of its own.
        default:
            FCoefficientsModel->SetColumnHints(
                hints(txt::kCoefficientNameHint, txt::kCoefficientValueHint));
    }
    // The size is computed anew each time because the number of rows can change with the form.
    // Three rows and a frame width of 1 give 45 + 170 + 2 = 217 by 3 * 22 + 2 = 68 pixels.
    const int frame = 2 * FCoefficientsGrid->frameWidth();
    FCoefficientsGrid->setFixedSize(45 + 170 + frame,
                                    FPage.CoefficientsGrid.RowCount() * kGridRowHeight + frame);
    FCoefficientsGrid->setColumnWidth(0, 45);
    FCoefficientsGrid->setColumnWidth(1, 170);
    ShowFormPanels();
}

// Picks the panels and texts that fit the current form. Input forms swap the data panel and the
// formula group for the result panel, and the R-T table hides the coefficients. For a form that is
// not an input form the result texts are still written, but into a hidden panel.
void TSelectApproxMethodPage::ShowFormPanels() {
    using quenlox::TRepresentationForm;
    const TRepresentationForm form = FPage.Form();
    const bool inputs = quenlox::IsInputForm(form);
    const bool steinhartHart =
        form == TRepresentationForm::rfBeta || form == TRepresentationForm::rfPoints;
    const bool rtTable = form == TRepresentationForm::rfRtTable;
    const std::optional<std::string> description = FPage.ReadDescription();

    FDataPanel->setVisible(!inputs);
    FFormulaGroup->setVisible(!inputs);
    FCoefficientsGroup->setVisible(!rtTable);
    FEquation->setText(Text(rtTable ? txt::kRtTableEquationHtml : txt::kEquationHtml));
    // A new text needs another height at the same width.
    for (QLabel* label : {FEquation, FResultEquation, FResultingCoefficients})
        FitWrappedLabel(label);
    // The description has its own label in the R-T table form alone; the sensor forms show it in
    // the result panel further down.
    FDescription->setVisible(rtTable && description.has_value());
    FDescription->setText(description ? FromCoreText(*description) : QString());

    FResultPanel->setVisible(inputs);
    FResultPanel->setTitle(Text(steinhartHart ? txt::kResultingCoefficientsCaption
                                              : txt::kSensorCharacteristicCaption));
    for (QWidget* widget :
         {static_cast<QWidget*>(FResultPanel), static_cast<QWidget*>(FResultingCoefficients)})
        widget->setProperty(kHelpContextProperty,
                            steinhartHart ? kResultingCoefficientsHelpContext : kSensorHelpContext);
    FResultSteinhartHart->setVisible(steinhartHart);
    if (steinhartHart) {
        FResultEquation->setText(Text(form == TRepresentationForm::rfBeta
                                          ? txt::kBetaEquationHtml
                                          : txt::kPointsEquationHtml));
        const auto resulting = FPage.ResultingCoefficients();
        QStringList lines;
        // Without a result the loop does not run, and the pending text is shown in place of the
        // three lines.
        for (int i = 0; resulting && i < 3; ++i)
            lines.append(Text(txt::kResultingCoefficientLine)
                             .arg(FromCoreText(FFlow.Configuration.CoefficientName(i)),
                                  FromCoreText((*resulting)[i])));
        FResultingCoefficients->setText(resulting ? lines.join(u'\n')
                                                  : Text(txt::kResultingCoefficientsPending));
        // The rest fills the same two labels with the sensor's texts and would overwrite these.
        return;
    }
    const bool rtd = form == TRepresentationForm::rfRtd;
    const quenlox::TTemperatureRange range =
        rtd ? quenlox::TCallendarVanDusen::kValidRange : quenlox::TSiliconPtc::kValidRange;
    FResultEquation->setText(Text(rtd ? txt::kRtdEquationHtml : txt::kKtyEquationHtml));
    // The valid range is shown even while the inputs cannot be read yet; the pending text then
    // stands in for the description.
    FResultingCoefficients->setText(
        (description ? FromCoreText(*description) : Text(txt::kSensorPending)) + u'\n' +
        Text(txt::kSensorRangeLine).arg(range.Low).arg(range.High));
}

void TSelectApproxMethodPage::ShowFitReport() {
    // The residual cells are read from the page whenever the grid repaints.
    FDataGrid->viewport()->update();
    const std::optional<quenlox::TFitReportTexts> summary = FPage.FitReportSummary();
    const QString units = UnitsSymbol(FFlow.Configuration.InputTemperatureUnits);
    // The four texts go into one arg call, which replaces the place markers in a single pass, so a
    // "%1" inside an inserted text would not be replaced again.
    FFitReportLine->setText(summary ? Text(txt::kFitReportLine)
                                          .arg(FromCoreText(summary->Rms), units,
                                               FromCoreText(summary->MaxAbsResidual),
                                               FromCoreText(summary->MaxAbsResidualTemperature))
                                    : QString());
    // Stays empty without a fit report, and passing the empty list takes the residuals of an
    // earlier fit off the chart.
    QList<QPointF> residuals;
    if (FPage.FitReport())
        for (const quenlox::TFitReportPoint& point : FPage.FitReport()->Points)
            residuals.append({point.Temperature, point.Residual});
    FChart->ShowResiduals(residuals);
}

// Copies the page's last drawing into the chart view without computing one, so callers must draw
// first. The fit report follows the curve, so that the residuals shown belong to the same state of
// the page. Each end of the range then gets its own warning colour, on the edit and its label
// alike.
void TSelectApproxMethodPage::ShowChart() {
    const quenlox::TResistanceChart& content = FPage.Chart();
    FChart->ShowChart(content);
    ShowFitReport();
    // A table-form drawing stores the type the fit implied; the selector shows the stored type.
    FThermistorType->SetItemIndex(static_cast<int>(FFlow.Configuration.ThermistorType));
    const quenlox::TChartRangeCheck& range = FPage.ChartRange();
    SetWarningColour(FChartTempMin, range.MinOutOfRange);
    SetWarningColour(FChartTempMinLabel, range.MinOutOfRange);
    SetWarningColour(FChartTempMax, range.MaxOutOfRange);
    SetWarningColour(FChartTempMaxLabel, range.MaxOutOfRange);
}

// Reads the units from the configuration instead of the clicked item, so it can run after any
// change of the flow. The selector has two items, 1 for Fahrenheit and 0 for the other case.
void TSelectApproxMethodPage::UpdateTemperatureUnitLabels() {
    const bool fahrenheit =
        FFlow.Configuration.InputTemperatureUnits == quenlox::TTemperatureUnitsEnum::mFahrenheit;
    FTemperatureUnits->SetItemIndex(fahrenheit ? 1 : 0);
    const QString symbol = UnitsSymbol(FFlow.Configuration.InputTemperatureUnits);
    FChartTempMinLabel->setText(Text(txt::kChartTempMinLabel) + symbol);
    FChartTempMaxLabel->setText(Text(txt::kChartTempMaxLabel) + symbol);
    FChart->SetTemperatureUnit(symbol);
}

// The text goes to the page as typed, with its decimal separator; turning it into a number, and
// failing on it, is left to the page.
std::string TSelectApproxMethodPage::ChartTempMinText() const {
    return ToCoreText(FChartTempMin->text());
}

std::string TSelectApproxMethodPage::ChartTempMaxText() const {
    return ToCoreText(FChartTempMax->text());
}

}  // namespace quenlox::app
