/*
 * Lets the user edit source tolerances and a budget limit, and shows the resulting error budget as
 * figures, a warning and two area charts. Edits go to the flow inside the error handler's guard;
 * an accepted one emits TolerancesChanged, a refused one puts back what the flow holds. The budget
 * itself passes through three steps: InputOf takes the input from the flow, Compute turns it into
 * strings and point lists without touching a widget, and ShowBudget puts that outcome into the
 * labels and charts. Compute therefore needs neither the panel nor the flow.
 */
#include "BudgetPanel.h"

#include <QAreaSeries>
#include <QChart>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <tuple>

#include "AccuracyFigures.h"
#include "AppException.h"
#include "ChartPoints.h"
#include "PageHelpers.h"
#include "StringGridView.h"
#include "UiTexts.h"
#include "codegen/Results.h"
#include "flow/Flow.h"
#include "util/Error.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"

namespace quenlox::app {

namespace {

constexpr int kHelpContext = 243;
/// The charts draw at most this many rows.
constexpr std::size_t kChartRows = 1000;
// Cells are filled and read back by these positions, while the column count comes from
// kBudgetToleranceTitles, so the two must change together.
constexpr int kSourceColumn = 0;
constexpr int kToleranceColumn = 1;
constexpr int kDeclaredColumn = 2;

/// The reserved sources, in the table's order around the parameters.
constexpr std::array<const char*, 4> kLeadingSources = {"r0", "b", "t0", "class"};
constexpr std::array<const char*, 4> kTrailingSources = {"offset", "gain", "inl", "dissipation"};

const QColor kWarningColour(255, 0, 0);
// Both band colours are partly transparent, because the RSS band lies over the worst-case band and
// both are to stay visible.
const QColor kWorstColour(220, 60, 60, 90);
const QColor kRssColour(40, 90, 220, 120);
/// The layers' colours, in turn.
const std::array<QColor, 8> kLayerColours = {
    QColor(31, 119, 180, 170),  QColor(255, 127, 14, 170),  QColor(44, 160, 44, 170),
    QColor(214, 39, 40, 170),   QColor(148, 103, 189, 170), QColor(140, 86, 75, 170),
    QColor(227, 119, 194, 170), QColor(127, 127, 127, 170)};

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The name cell must not be editable: ToleranceEdited reads it back as the key it hands to the
// flow.
QTableWidgetItem* ReadOnlyItem(const std::string& text) {
    auto* item = new QTableWidgetItem(FromCoreText(text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

/// The rows the charts draw: of each run of rows, the one with the largest worst case, so
/// that no peak is lost; rows out of range are left out.
std::vector<std::size_t> DrawnRows(const TErrorBudget& budget) {
    const std::size_t n = budget.Temperatures.size();
    // Rounded up, so that the number of runs never exceeds kChartRows: 100001 rows give runs of
    // 101 and at most 991 points, while 1000 rows or fewer give runs of one.
    const std::size_t run = std::max<std::size_t>(1, (n + kChartRows - 1) / kChartRows);
    std::vector<std::size_t> rows;
    for (std::size_t first = 0; first < n; first += run) {
        // Stays empty when every row of the run has a NaN worst case, and the run then adds no
        // point. Among equal worst cases the first row is kept.
        std::optional<std::size_t> best;
        for (std::size_t i = first; i < std::min(n, first + run); ++i)
            if (!std::isnan(budget.Worst[i]) && (!best || budget.Worst[i] > budget.Worst[*best]))
                best = i;
        if (best)
            rows.push_back(*best);
    }
    // A line series joins its points in list order, so the rows are put in rising temperature,
    // whichever way the table runs.
    std::sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
        return budget.Temperatures[a] < budget.Temperatures[b];
    });
    return rows;
}

QString FiguresOf(const TErrorBudget& budget, char separator, const QString& units) {
    QStringList lines;
    // This is the only check before the other optional figures are dereferenced: a budget with a
    // worst case must also carry the RSS, source, quantisation and lookup maxima.
    if (!budget.WorstCase)
        return Text(txt::kBudgetNoReading);
    lines.append(Text(txt::kBudgetWorstLine)
                     .arg(AccuracyFigure(*budget.WorstCase, separator), units,
                          AccuracyFigure(budget.WorstCaseAt, separator)));
    lines.append(Text(txt::kBudgetRssLine)
                     .arg(AccuracyFigure(*budget.RssMax, separator), units,
                          AccuracyFigure(budget.RssAt, separator)));
    if (budget.OutOfRangeRows > 0)
        lines.append(Text(txt::kBudgetOutOfRangeLine).arg(budget.OutOfRangeRows));
    for (std::size_t s = 0; s < budget.Sources.size(); ++s)
        lines.append(Text(txt::kBudgetSourceLine)
                         .arg(FromCoreText(budget.Sources[s]),
                              AccuracyFigure(*budget.SourceMaxima[s], separator), units));
    lines.append(Text(txt::kBudgetSourceLine)
                     .arg(QStringLiteral("quantisation"),
                          AccuracyFigure(*budget.QuantisationMax, separator), units));
    lines.append(
        Text(txt::kBudgetSourceLine)
            .arg(QStringLiteral("lookup"), AccuracyFigure(*budget.LookupMax, separator), units));
    return lines.join(u'\n');
}

// Fills the point lists with running totals, so that each layer's points are the upper edge of its
// share. Source errors of 0.3 and -0.2, quantisation 0.05 and lookup 0.1 give edges at 0.3, 0.5,
// 0.55 and 0.65. The source errors are signed and go in by magnitude; quantisation and lookup are
// added as they stand, so they must not be negative for the edges to keep rising.
void DrawBudget(const TErrorBudget& budget, TBudgetOutcome& outcome) {
    const std::vector<std::size_t> rows = DrawnRows(budget);
    const std::size_t sources = budget.Sources.size();
    for (const std::string& source : budget.Sources)
        outcome.LayerNames.append(FromCoreText(source));
    outcome.LayerNames.append(QStringLiteral("quantisation"));
    outcome.LayerNames.append(QStringLiteral("lookup"));
    // Two more layers than sources: index `sources` is quantisation and `sources + 1` is lookup,
    // the same order in which LayerNames was filled.
    outcome.Layers = QList<QList<QPointF>>(static_cast<qsizetype>(sources + 2));
    for (const std::size_t i : rows) {
        const double t = static_cast<double>(budget.Temperatures[i]);
        outcome.Worst.append(QPointF(t, budget.Worst[i]));
        outcome.Rss.append(QPointF(t, budget.Rss[i]));
        double sum = 0;
        for (std::size_t s = 0; s < sources; ++s) {
            sum += std::fabs(budget.Errors[s][i]);
            outcome.Layers[static_cast<qsizetype>(s)].append(QPointF(t, sum));
        }
        sum += budget.Quantisation[i];
        outcome.Layers[static_cast<qsizetype>(sources)].append(QPointF(t, sum));
        sum += budget.Lookup[i];
        outcome.Layers[static_cast<qsizetype>(sources + 1)].append(QPointF(t, sum));
    }
}

// The temperatures are kept, so a curve and its mirror image pair up point by point as the edges
// of a band around zero.
QList<QPointF> Negated(const QList<QPointF>& points) {
    QList<QPointF> negated;
    negated.reserve(points.size());
    for (const QPointF& p : points) negated.append(QPointF(p.x(), -p.y()));
    return negated;
}

/// The zero line under the first layer.
QList<QPointF> Zero(const QList<QPointF>& points) {
    QList<QPointF> zero;
    zero.reserve(points.size());
    for (const QPointF& p : points) zero.append(QPointF(p.x(), 0));
    return zero;
}

}  // namespace

TBudgetChartView::TBudgetChartView(const char* objectName, const char* title, const char* hint,
                                   QWidget* parent)
    : QChartView(parent) {
    Describe(this, objectName, hint, kHelpContext);
    setRenderHint(QPainter::Antialiasing, false);
    // Room is short beside the table: the title goes into the hint, the legend below.
    setToolTip(Text(title) + QStringLiteral(": ") + Text(hint));
    chart()->setMargins(QMargins(2, 2, 2, 2));
    chart()->legend()->setAlignment(Qt::AlignBottom);
    // The axes are made once and outlive the areas: Clear removes only the series, and ShowAreas
    // attaches the new ones to these same axes.
    std::tie(FXAxis, FYAxis) = AddValueAxes(chart());
}

void TBudgetChartView::Clear() {
    for (QAreaSeries* area : FAreas) {
        // removeSeries hands ownership back to the caller, so the area has to be deleted here.
        chart()->removeSeries(area);
        delete area;
    }
    FAreas.clear();
}

// Replaces the areas, pairing upper[k] with lower[k]; `lower` must hold at least as many lists as
// `upper`. A missing name only leaves that area unnamed.
void TBudgetChartView::ShowAreas(const QStringList& names, const QList<QList<QPointF>>& upper,
                                 const QList<QList<QPointF>>& lower,
                                 const QString& temperatureTitle, const QString& errorTitle) {
    Clear();
    // The y range starts at zero and only grows, so the zero line is always in view. The x range
    // is taken from the first point instead, since the temperatures may lie far from zero.
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool any = false;
    for (qsizetype k = 0; k < upper.size(); ++k) {
        auto* top = new QLineSeries(chart());
        top->replace(upper[k]);
        auto* bottom = new QLineSeries(chart());
        bottom->replace(lower[k]);
        auto* area = new QAreaSeries(top, bottom);
        area->setParent(chart());
        area->setName(names.value(k));
        // The colours repeat after eight areas: the ninth gets the first colour again.
        const QColor colour = kLayerColours[static_cast<std::size_t>(k) % kLayerColours.size()];
        area->setBrush(colour);
        area->setPen(QPen(colour.darker(130)));
        chart()->addSeries(area);
        area->attachAxis(FXAxis);
        area->attachAxis(FYAxis);
        FAreas.append(area);
        for (const QList<QPointF>* edge : {&upper[k], &lower[k]})
            for (const QPointF& p : *edge) {
                xMin = any ? std::min(xMin, p.x()) : p.x();
                xMax = any ? std::max(xMax, p.x()) : p.x();
                yMin = std::min(yMin, p.y());
                yMax = std::max(yMax, p.y());
                any = true;
            }
    }
    // With no points both ends are still 0 and the axis becomes -1 to 1; a single temperature of
    // 25 becomes 24 to 26. An axis of zero width could not be drawn sensibly.
    if (xMin == xMax) {
        xMin -= 1;
        xMax += 1;
    }
    if (!(yMax > yMin)) {
        yMin = -1;
        yMax = 1;
    }
    FXAxis->setTitleText(temperatureTitle);
    FYAxis->setTitleText(errorTitle);
    FXAxis->setRange(xMin, xMax);
    FXAxis->applyNiceNumbers();
    // Leaves 5 % of room beyond the curves: -0.8 to 0.8 becomes -0.84 to 0.84. Scaling widens the
    // range at both ends because yMin is never above zero and yMax never below it.
    FYAxis->setRange(yMin * 1.05, yMax * 1.05);
    FYAxis->applyNiceNumbers();
}

TBudgetPanel::TBudgetPanel(TQuenloxFlow& flow, TAppExceptionHandler& errors, QWidget* parent)
    : QWidget(parent), FFlow(flow), FErrors(errors) {
    Describe(this, "BudgetPanel", nullptr, kHelpContext);
    FTable = new TTabLeavingView<QTableWidget>(
        0, static_cast<int>(std::size(txt::kBudgetToleranceTitles)), this);
    // Tab is to move the focus on to the next widget instead of from cell to cell.
    FTable->setTabKeyNavigation(false);
    Describe(FTable, "BudgetToleranceTable", txt::kBudgetToleranceHint, kHelpContext);
    QStringList titles;
    for (const char* title : txt::kBudgetToleranceTitles) titles << Text(title);
    FTable->setHorizontalHeaderLabels(titles);
    FTable->verticalHeader()->hide();
    FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 6);
    FTable->horizontalHeader()->setStretchLastSection(true);
    FLimit = new QLineEdit(this);
    Describe(FLimit, "EditMaxBudget", txt::kBudgetLimitHint, kHelpContext);
    auto* limitLabel = new QLabel(Text(txt::kBudgetLimitLabel), this);
    limitLabel->setBuddy(FLimit);
    FFigures = new QLabel(this);
    FFigures->setObjectName(QStringLiteral("LabelBudgetFigures"));
    FFigures->setWordWrap(true);
    FFigures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FFigures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FWarning = new QLabel(this);
    FWarning->setObjectName(QStringLiteral("LabelBudgetWarning"));
    FWarning->setWordWrap(true);
    QPalette palette = FWarning->palette();
    palette.setColor(QPalette::WindowText, kWarningColour);
    FWarning->setPalette(palette);
    FBands = new TBudgetChartView("BudgetBandsChart", txt::kBudgetBandsTitle, txt::kBudgetBandsHint,
                                  this);
    FShare = new TBudgetChartView("BudgetShareChart", txt::kBudgetShareTitle, txt::kBudgetShareHint,
                                  this);

    // There is one line of figures per source, so the label scrolls instead of stretching the
    // panel as parameters are added.
    auto* figures = new QScrollArea(this);
    figures->setWidget(FFigures);
    figures->setWidgetResizable(true);
    figures->setFrameShape(QFrame::NoFrame);
    auto* limitRow = new QFormLayout;
    limitRow->addRow(limitLabel, FLimit);
    auto* side = new QVBoxLayout;
    side->addWidget(FTable, 3);
    side->addLayout(limitRow);
    side->addWidget(FWarning);
    side->addWidget(figures, 2);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(side, 2);
    layout->addWidget(FBands, 3);
    layout->addWidget(FShare, 3);

    // Connecting before the first fill is harmless, because ShowTolerances blocks the table's
    // signals while it writes the cells.
    connect(FTable, &QTableWidget::itemChanged, this, &TBudgetPanel::ToleranceEdited);
    connect(FLimit, &QLineEdit::editingFinished, this, &TBudgetPanel::LimitEdited);
    ShowTolerances();
}

// Returns the row names and fills `declared` in step with them, one entry per name. With
// parameters A and B there are ten rows: four leading sources, param_A and param_B at rows 4 and
// 5, then four trailing ones. Only parameter rows can have a declared tolerance; the others get an
// empty text.
std::vector<std::string> TBudgetPanel::SourceNames(std::vector<std::string>& declared) const {
    TFormulaParameters parameters;
    try {
        parameters = FFlow.FormulaParameters();
    } catch (const Error&) {
        // A declaration the formula page reports: no parameters to list here.
    }
    std::vector<std::string> names(kLeadingSources.begin(), kLeadingSources.end());
    declared.assign(names.size(), {});
    for (const TFormulaParameter& parameter : parameters) {
        names.push_back("param_" + parameter.Name);
        declared.push_back(parameter.Tolerance);
    }
    for (const char* name : kTrailingSources) {
        names.emplace_back(name);
        declared.emplace_back();
    }
    return names;
}

void TBudgetPanel::ShowTolerances() {
    std::vector<std::string> declared;
    const std::vector<std::string> names = SourceNames(declared);
    const TToleranceInput& tolerances = FFlow.Tolerances();
    // Without this, filling the cells would raise itemChanged, and ToleranceEdited would send the
    // values back to the flow as if the user had typed them.
    const QSignalBlocker blocker(FTable);
    FTable->setRowCount(static_cast<int>(names.size()));
    for (std::size_t row = 0; row < names.size(); ++row) {
        // Stays empty when the flow has no setting for the source, which leaves the cell blank; if
        // several settings match, the last one counts.
        std::string given;
        for (const TToleranceSetting& setting : tolerances.Settings)
            if (SameTolerance(setting.Name, names[row]))
                given = setting.Text;
        const int r = static_cast<int>(row);
        FTable->setItem(r, kSourceColumn, ReadOnlyItem(names[row]));
        FTable->setItem(r, kToleranceColumn, new QTableWidgetItem(FromCoreText(given)));
        FTable->setItem(r, kDeclaredColumn, ReadOnlyItem(declared[row]));
    }
    FTable->resizeColumnsToContents();
    const QSignalBlocker limitBlocker(FLimit);
    FLimit->setText(tolerances.MaxBudget ? FromCoreText(tolerances.MaxBudget->Text) : QString());
}

void TBudgetPanel::ToleranceEdited(QTableWidgetItem* item) {
    if (item->column() != kToleranceColumn)
        return;
    const std::string name = ToCoreText(FTable->item(item->row(), kSourceColumn)->text());
    const std::string text = ToCoreText(item->text().trimmed());
    // The signal is sent only after the flow has accepted the value; on a refusal Guard has
    // already shown the error box and returned false.
    if (FErrors.Guard([&] { FFlow.SetTolerance(name, text); })) {
        emit TolerancesChanged();
        return;
    }
    // The cell goes back to the flow's tolerance; the table keeps its items while Qt is
    // still telling of this one's change.
    std::string given;
    for (const TToleranceSetting& setting : FFlow.Tolerances().Settings)
        if (SameTolerance(setting.Name, name))
            given = setting.Text;
    // Writing the old text raises itemChanged too, which would call this handler again from within
    // itself.
    const QSignalBlocker blocker(FTable);
    item->setText(FromCoreText(given));
}

void TBudgetPanel::LimitEdited() {
    const std::string text = ToCoreText(FLimit->text().trimmed());
    const auto current = FFlow.Tolerances().MaxBudget;
    // editingFinished also comes when the field merely loses the focus, so an unchanged text ends
    // here without a signal. The texts are compared, not the numbers: with a limit of "0.5",
    // entering "0.50" goes on.
    if (current ? text == current->Text : text.empty())
        return;
    // An empty field removes the limit. The text is converted inside the guard, so that a mistyped
    // number ends in the error box like a limit the flow refuses.
    if (FErrors.Guard([&] {
            FFlow.SetMaxBudget(text.empty() ? std::nullopt
                                            : std::optional<long double>(StrToFloatAnySep(
                                                  text, FFlow.DecimalSeparator())));
        })) {
        emit TolerancesChanged();
        return;
    }
    // Puts the flow's limit back into the field. Refilling the whole table is possible here,
    // unlike in ToleranceEdited, because no table item is in the middle of a change.
    ShowTolerances();
}

// An empty result has two meanings. With `problem` untouched, no budget was asked for or the table
// has no rows; with `problem` set, a budget was asked for but its input could not be made. The
// caller must pass `problem` in empty, since it is written only on an error.
std::optional<TBudgetInput> TBudgetPanel::InputOf(const TQuenloxFlow& flow, std::string& problem) {
    if (!flow.BudgetAsked() || flow.ResultTable().Count <= 0)
        return std::nullopt;
    try {
        return flow.BudgetInput();
    } catch (const Error& error) {
        problem = error.message();
    }
    return std::nullopt;
}

namespace {

/// The core's message when `budget` is over `limit` or cannot be checked; empty otherwise.
QString LimitWarning(const TErrorBudget& budget, long double limit) {
    // Caught here rather than in Compute, so that the message is shown as it is, without the
    // kBudgetFailed wording meant for a budget that could not be computed.
    try {
        CheckMaxBudget(budget, limit);
    } catch (const Error& error) {
        return FromCoreText(error.message());
    }
    return {};
}

}  // namespace

TBudgetOutcome TBudgetPanel::Compute(const std::optional<TBudgetInput>& input,
                                     const std::string& problem, std::optional<long double> limit,
                                     char decimalSeparator) {
    TBudgetOutcome outcome;
    // Checked before the input, which is empty in this case too: otherwise a failed input would
    // look like a budget nobody asked for.
    if (!problem.empty()) {
        outcome.Asked = true;
        outcome.Warning = Text(txt::kBudgetFailed).arg(FromCoreText(problem));
        return outcome;
    }
    if (!input)
        return outcome;
    outcome.Asked = true;
    const TThermistorConfiguration& configuration = input->Chain.Configuration;
    const QString units = ResultUnitsSymbol(configuration);
    // The titles are set before the computation, so the charts have labelled axes even when it
    // fails.
    outcome.TemperatureTitle =
        FromCoreText(std::string(ResultsChartXTitle(configuration.ResultTemperatureUnits)));
    outcome.ErrorTitle = Text(txt::kBudgetChartYTitle).arg(units);
    try {
        const TErrorBudget budget = ComputeErrorBudget(*input);
        outcome.Figures = FiguresOf(budget, decimalSeparator, units);
        DrawBudget(budget, outcome);
        // The limit comes last: a budget over it is still shown in full, with the warning beside
        // its figures and charts.
        if (limit)
            outcome.Warning = LimitWarning(budget, *limit);
    } catch (const Error& e) {
        outcome.Warning = Text(txt::kBudgetFailed).arg(FromCoreText(e.message()));
    } catch (const std::exception& e) {
        outcome.Warning = Text(txt::kBudgetFailed).arg(FromCoreText(e.what()));
    }
    return outcome;
}

// Removes the previous budget at once, so that old curves and warnings do not stand beside new
// input. No outcome exists yet, so the flow is asked whether a budget is wanted.
void TBudgetPanel::ShowComputing() {
    FFigures->setText(FFlow.BudgetAsked() ? Text(txt::kBudgetComputing)
                                          : Text(txt::kBudgetNotAsked));
    FWarning->clear();
    FBands->Clear();
    FShare->Clear();
}

void TBudgetPanel::ShowBudget(const TBudgetOutcome& outcome) {
    // Set before the early return, so that an outcome without a budget also clears the last
    // warning.
    FWarning->setText(outcome.Warning);
    if (!outcome.Asked) {
        FFigures->setText(Text(txt::kBudgetNotAsked));
        FBands->Clear();
        FShare->Clear();
        return;
    }
    FFigures->setText(outcome.Figures);
    // The worst case goes first so that the RSS band is drawn over it. After a failed computation
    // the point lists are empty, and both charts fall back to their default range.
    FBands->ShowAreas({Text(txt::kBudgetWorstSeriesName), Text(txt::kBudgetRssSeriesName)},
                      {outcome.Worst, outcome.Rss}, {Negated(outcome.Worst), Negated(outcome.Rss)},
                      outcome.TemperatureTitle, outcome.ErrorTitle);
    const QList<QAreaSeries*> bands = FBands->Areas();
    // ShowAreas creates new areas in the layer colours on every call, so the band colours have to
    // be set again each time.
    if (bands.size() == 2) {
        bands[0]->setBrush(kWorstColour);
        bands[0]->setPen(QPen(kWorstColour.darker(150)));
        bands[1]->setBrush(kRssColour);
        bands[1]->setPen(QPen(kRssColour.darker(150)));
    }
    QList<QList<QPointF>> lower;
    // Each layer rests on the one before it and the first on zero: edges at 0.3 and 0.5 draw areas
    // from 0 to 0.3 and from 0.3 to 0.5, the second source's share being 0.2. This relies on
    // DrawBudget giving every layer one point per drawn row.
    for (qsizetype k = 0; k < outcome.Layers.size(); ++k)
        lower.append(k == 0 ? Zero(outcome.Layers[k]) : outcome.Layers[k - 1]);
    FShare->ShowAreas(outcome.LayerNames, outcome.Layers, lower, outcome.TemperatureTitle,
                      outcome.ErrorTitle);
}

}  // namespace quenlox::app
