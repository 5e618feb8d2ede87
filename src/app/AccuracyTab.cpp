/*
 * Shows a lookup table's accuracy report as summary lines, warnings and a chart, and computes it
 * off the GUI thread. ShowReportOf keeps a single pending job; StartPending hands it to the pool,
 * where Compute turns the report into finished strings and point lists, and a queued call brings
 * these back to ShowOutcome. A newer report overtakes an older one in two ways: the stop token
 * asks the old job to end early, and the serial number discards its outcome if it arrives all the
 * same. Widgets and the pending state are touched on the GUI thread only, so the worker gets its
 * own copies.
 */
#include "AccuracyTab.h"

#include <QAreaSeries>
#include <QChart>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QSplitter>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <tuple>

#include "AccuracyFigures.h"
#include "AppLocale.h"
#include "ChartPoints.h"
#include "PageHelpers.h"
#include "UiTexts.h"
#include "codegen/Results.h"
#include "codegen/TableShape.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"
#include "util/StopToken.h"

namespace quenlox::app {

namespace {

/// How long page 3 is up before the report starts behind a tab that is not shown.
constexpr int kSpeculativeStartMs = 250;

constexpr int kTabHelpContext = 214;
/// Enough for the axes, their titles and a readable curve.
constexpr int kChartMinimumHeight = 220;
/// The report's lines and warnings at first.
constexpr int kReportLinesHeight = 120;
constexpr int kChartHelpContext = 215;
/// Row lists in a warning stop after this many rows: clamped rows, and rows whose codes
/// turn (as many as the report's text lists).
constexpr std::size_t kListedRows = 10;
constexpr std::size_t kListedTurningRows = 20;
/// The chart's series are thinned for this many pixel columns (at most four points each).
constexpr int kChartColumns = 1000;
const QColor kWarningColour(255, 0, 0);
const QColor kErrorColour(0, 0, 255);
// The last figure is the alpha, 110 of 255, so what lies behind the band shows through.
const QColor kBandColour(160, 160, 160, 110);

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

/// "12 (20 °C), 13 (25 °C)", the first `listed` rows, then "…".
QString RowList(const std::vector<int>& rows, std::size_t listed, const TAccuracyReport& report,
                char separator, const QString& units) {
    QStringList items;
    for (std::size_t i = 0; i < rows.size() && i < listed; ++i) {
        const auto row = static_cast<std::size_t>(rows[i]);
        // A row number beyond RowData is listed with temperature 0 instead of reading past the
        // end.
        const long double t = row < report.RowData.size() ? report.RowData[row].Temperature : 0;
        items.append(
            QStringLiteral("%1 (%2 %3)").arg(rows[i]).arg(AccuracyFigure(t, separator), units));
    }
    // The ellipsis stands for rows left out: with a limit of 10, eleven rows give ten items and
    // "…", exactly ten rows give no ellipsis.
    if (rows.size() > listed)
        items.append(QStringLiteral("\u2026"));
    return items.join(QStringLiteral(", "));
}

// Builds the text line by line and leaves out a line whose figure the report lacks; the shape line
// is always there.
QString SummaryOf(const TAccuracyReport& report, char separator, const QString& units) {
    QStringList lines;
    if (report.MaxError) {
        lines.append(Text(txt::kAccuracyMaxErrorLine)
                         .arg(AccuracyFigure(*report.MaxError, separator), units,
                              AccuracyFigure(report.MaxErrorAt, separator)));
        // The two-string arg fills %1 and %2 in one pass, and the calls after it take the next
        // lowest markers, so the order of the calls must match the text.
        lines.append(Text(txt::kAccuracyRmsLine)
                         .arg(AccuracyFigure(report.RmsError, separator), units)
                         .arg(report.Codes.size())
                         .arg(report.Rows));
    } else {
        lines.append(Text(txt::kAccuracyNoCodesLine).arg(report.Rows));
    }
    // Either the figure or the reason for its absence is shown; with neither, the line is dropped.
    if (report.MaxErrorCenti)
        lines.append(Text(txt::kAccuracyCentiLine)
                         .arg(AccuracyFigure(*report.MaxErrorCenti, separator), units));
    else if (!report.CentiAbsence.empty())
        lines.append(FromCoreText(report.CentiAbsence));
    // Where a code does not change, degrees per count are not finite, and such a figure would say
    // nothing as a resolution.
    if (report.MaxDegreesPerCount > 0 && std::isfinite(report.MaxDegreesPerCount))
        lines.append(Text(txt::kAccuracyResolutionLine)
                         .arg(AccuracyFigure(report.MaxDegreesPerCount, separator), units));
    // A step finer than a count stores a code again: the lookup takes the first of them.
    if (report.RepeatedCodes > 0)
        lines.append(Text(txt::kAccuracyRepeatedCodesLine).arg(report.RepeatedCodes));
    lines.append(Text(txt::kAccuracyShapeLine)
                     .arg(FromCoreText(std::string(ShapeName(report.Shape))))
                     .arg(report.TableBytes));
    return lines.join(u'\n');
}

QString WarningsOf(const TAccuracyReport& report, char separator, const QString& units) {
    QStringList lines;
    // A formula that turns is reported in place of the missing codes: the second message appears
    // only when the formula is monotonic and there is still no largest error.
    if (!report.FormulaMonotonic)
        lines.append(FromCoreText(msg::FormatFormulaNotMonotonic(
            FormatGeneralWidth(report.FormulaTurnsAt, 0, kAccuracyFigureDigits, separator))));
    else if (!report.MaxError)
        lines.append(FromCoreText(std::string(msg::kNoCodeInSweepRange)));
    if (!report.ClampedRows.empty())
        lines.append(Text(txt::kAccuracyClampedWarning)
                         .arg(report.ClampedRows.size())
                         .arg(RowList(report.ClampedRows, kListedRows, report, separator, units)));
    if (!report.Monotonic)
        lines.append(Text(txt::kAccuracyNonMonotonicWarning)
                         .arg(report.NonMonotonicRows.size())
                         .arg(RowList(report.NonMonotonicRows, kListedTurningRows, report,
                                      separator, units)));
    if (report.Extrapolated)
        lines.append(Text(txt::kAccuracyExtrapolatedWarning)
                         .arg(AccuracyFigure(report.ExtrapolatedBelow, separator),
                              AccuracyFigure(report.ExtrapolatedAbove, separator), units));
    return lines.join(u'\n');
}

// Stable, so points at the same temperature keep the order the report gives them.
void SortByX(QList<QPointF>& points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const QPointF& p, const QPointF& q) { return p.x() < q.x(); });
}

/// Upper and lower edge of ± half a count per row; rows where the code does not change
/// have no finite band and are left out.
void BandOf(const TAccuracyReport& report, QList<QPointF>& upper, QList<QPointF>& lower) {
    QList<QPointF> half;
    for (const TRowAccuracy& row : report.RowData)
        if (std::isfinite(row.DegreesPerCount))
            half.append(QPointF(static_cast<double>(row.Temperature),
                                static_cast<double>(row.DegreesPerCount / 2)));
    SortByX(half);
    // Only the upper edge is thinned and the lower one is mirrored from it, so both edges keep the
    // same x values. A row of 0.2 degrees per count gives +0.1 and -0.1.
    upper = DrawnPoints(half, kChartColumns);
    lower.clear();
    lower.reserve(upper.size());
    for (const QPointF& p : upper) lower.append(QPointF(p.x(), -p.y()));
}

// Errors are plotted over the true temperature, which need not rise in the order of the report's
// codes, hence the sort before thinning.
QList<QPointF> ErrorsOf(const TAccuracyReport& report) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(report.Codes.size()));
    for (const TCodeAccuracy& code : report.Codes)
        points.append(
            QPointF(static_cast<double>(code.TrueTemperature), static_cast<double>(code.Error)));
    SortByX(points);
    return DrawnPoints(points, kChartColumns);
}

QLabel* NewWrappedLabel(const char* objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(objectName));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

// The default report function simply runs the job; StartPending copies it into each worker.
TAccuracyTab::TAccuracyTab(QWidget* parent)
    : QWidget(parent), FReportFunction([](const TReportJob& job) { return job(); }) {
    Describe(this, "TabSheetAccuracy", txt::kAccuracyTabHint, kTabHelpContext);
    FSummary = NewWrappedLabel("LabelAccuracySummary", this);
    FWarnings = NewWrappedLabel("LabelAccuracyWarnings", this);
    QPalette palette = FWarnings->palette();
    palette.setColor(QPalette::WindowText, kWarningColour);
    FWarnings->setPalette(palette);
    FChart = new TAccuracyChartView(this);

    auto* textPanel = new QWidget(this);
    auto* texts = new QHBoxLayout(textPanel);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(FSummary, 1);
    texts->addWidget(FWarnings, 1);
    // The chart takes the room the report's lines leave; the user may give them more.
    QSplitter* rows =
        NewSplitter(Qt::Vertical, this, "SplitterAccuracy", {{textPanel, 0}, {FChart, 1}});
    // At first a few lines for the report, the rest for the chart.
    rows->setSizes({kReportLinesHeight, 4 * kReportLinesHeight});
    FChart->setMinimumHeight(kChartMinimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rows);
    // Queued computations of older tables are dropped; one may still be stopping.
    FPool.setMaxThreadCount(2);
    FStartTimer = new QTimer(this);
    FStartTimer->setSingleShot(true);
    FStartTimer->setInterval(kSpeculativeStartMs);
    connect(FStartTimer, &QTimer::timeout, this, &TAccuracyTab::StartPending);
}

// A worker holds a pointer to this tab and posts to it, so the pool must be empty before the
// members go. The stop request comes first to keep that wait short; calls still queued for the tab
// are dropped by Qt with the object.
TAccuracyTab::~TAccuracyTab() {
    StopRunning();
    FPool.waitForDone();
}

// Leaves nothing pending or queued. A job already running cannot be cut off, only asked through
// its token; the worker holds its own share of the token, so dropping this one is harmless. Jobs
// older than the current one were asked when they were replaced.
void TAccuracyTab::StopRunning() {
    FStartTimer->stop();
    FPending.reset();
    FPool.clear();
    if (FRunningToken)
        FRunningToken->RequestStop();
    FRunningToken.reset();
}

// To be called once at most: afterwards the chart's parent is no longer the splitter that the cast
// below expects. Without a panel the tab works with the chart alone.
void TAccuracyTab::AddBudgetPanel(TBudgetPanel* panel) {
    // The lookup's chart and the budget share the tab's room, one at a time.
    FBudget = panel;
    auto* views = new QTabWidget(this);
    views->setObjectName(QStringLiteral("AccuracyViews"));
    views->setDocumentMode(true);
    // The views take the chart's place below the report's lines.
    auto* rows = qobject_cast<QSplitter*>(FChart->parentWidget());
    // The chart's index must be read while it is still in the splitter; addTab below moves it into
    // the tab widget.
    rows->replaceWidget(rows->indexOf(FChart), views);
    views->addTab(FChart, Text(txt::kAccuracyLookupView));
    views->addTab(panel, Text(txt::kAccuracyBudgetView));
}

void TAccuracyTab::ShowReportOf(TReportJob job, TTemperatureUnitsEnum units,
                                std::optional<TBudgetInput> budget, std::string problem,
                                std::optional<long double> limit) {
    StopRunning();
    // From here on, outcomes of earlier reports no longer match, even those already waiting in the
    // event queue.
    ++FSerial;
    FComputing = true;
    FSummary->setText(Text(txt::kAccuracyComputing));
    FWarnings->clear();
    FChart->Clear();
    if (FBudget)
        FBudget->ShowComputing();
    // A visible tab starts at once. A hidden one waits for the timer or for showEvent, whichever
    // comes first; each new report restarts the timer, so a quick series of changes computes only
    // the last.
    FPending = TPending{std::move(job), units, std::move(budget), std::move(problem), limit};
    if (isVisible())
        StartPending();
    else
        FStartTimer->start();
}

void TAccuracyTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    StartPending();
}

// Reached from the timer, from showEvent and from ShowReportOf; whichever comes first takes the
// job, and later calls find FPending empty and return.
void TAccuracyTab::StartPending() {
    FStartTimer->stop();
    if (!FPending)
        return;
    TPending pending = std::move(*FPending);
    // Moving out of an optional leaves it engaged, so it has to be emptied explicitly or the same
    // job would start twice.
    FPending.reset();
    const quint64 serial = FSerial;
    auto token = std::make_shared<TStopToken>();
    FRunningToken = token;
    // All the worker reads is captured by value, the locale's separator included, since the
    // members may change while it runs.
    FPool.start([this, serial, token, function = FReportFunction, pending = std::move(pending),
                 separator = LocaleDecimalSeparator()] {
        const TStopScope scope(token.get());
        TOutcome outcome = Compute(function, pending, separator);
        // The queued call runs ShowOutcome in the tab's own thread, the only one that may touch
        // widgets.
        QMetaObject::invokeMethod(
            this, [this, serial, outcome = std::move(outcome)] { ShowOutcome(serial, outcome); },
            Qt::QueuedConnection);
    });
}

// Runs on a pool thread and works from its parameters alone, without the tab's members or widgets.
TAccuracyTab::TOutcome TAccuracyTab::Compute(const TReportFunction& function,
                                             const TPending& pending, char decimalSeparator) {
    const QString units = UnitsSymbol(pending.Units);
    TOutcome outcome;
    // The titles are set before anything can throw, so the axes are labelled even when the report
    // fails.
    outcome.TemperatureTitle = FromCoreText(std::string(ResultsChartXTitle(pending.Units)));
    outcome.ErrorTitle = Text(txt::kAccuracyChartYTitle).arg(units);
    try {
        // If this throws, summary and point lists stay empty: the tab then shows the failure among
        // the warnings, above an empty chart.
        const TAccuracyReport report = function(pending.Job);
        outcome.Summary = SummaryOf(report, decimalSeparator, units);
        outcome.Warnings = WarningsOf(report, decimalSeparator, units);
        outcome.Errors = ErrorsOf(report);
        BandOf(report, outcome.BandUpper, outcome.BandLower);
    } catch (const quenlox::Error& e) {
        outcome.Warnings = Text(txt::kAccuracyFailed).arg(FromCoreText(e.message()));
    } catch (const std::exception& e) {
        outcome.Warnings = Text(txt::kAccuracyFailed).arg(FromCoreText(e.what()));
    }
    // Outside the try block, so a failed report does not take the budget with it.
    outcome.Budget = TBudgetPanel::Compute(pending.Budget, pending.BudgetProblem, pending.Limit,
                                           decimalSeparator);
    return outcome;
}

void TAccuracyTab::ShowOutcome(quint64 serial, const TOutcome& outcome) {
    // If report 4 is requested while 3 still runs, the outcome of 3 arrives with serial 3 against
    // FSerial 4 and is dropped; FComputing stays true until 4 arrives.
    if (serial != FSerial)
        return;
    FComputing = false;
    FRunningToken.reset();
    FSummary->setText(outcome.Summary);
    FWarnings->setText(outcome.Warnings);
    FChart->ShowSeries(outcome.Errors, outcome.BandUpper, outcome.BandLower,
                       outcome.TemperatureTitle, outcome.ErrorTitle);
    if (FBudget)
        FBudget->ShowBudget(outcome.Budget);
    // Sent last, when labels, chart and budget all show the new report; dropped outcomes send
    // nothing.
    emit ReportShown();
}

TAccuracyChartView::TAccuracyChartView(QWidget* parent) : QChartView(parent) {
    Describe(this, "AccuracyChart", txt::kAccuracyChartHint, kChartHelpContext);
    setRenderHint(QPainter::Antialiasing, false);
    chart()->setTitle(Text(txt::kAccuracyChartTitle));

    // The area series does not own its two edge lines, so the chart is made their parent. They are
    // not added to the chart themselves; only the area between them is drawn.
    FBandUpper = new QLineSeries(chart());
    FBandLower = new QLineSeries(chart());
    FBand = new QAreaSeries(FBandUpper, FBandLower);
    FBand->setParent(chart());
    FBand->setObjectName(QStringLiteral("AccuracyBandSeries"));
    FBand->setName(Text(txt::kAccuracyBandSeriesName));
    FBand->setBrush(kBandColour);
    FBand->setPen(QPen(kBandColour.darker(130)));
    FErrors = new QLineSeries(chart());
    FErrors->setObjectName(QStringLiteral("AccuracyErrorSeries"));
    FErrors->setName(Text(txt::kAccuracyErrorSeriesName));
    FErrors->setPen(QPen(kErrorColour));
    // The band goes in first so that the error curve is drawn over it.
    chart()->addSeries(FBand);
    chart()->addSeries(FErrors);

    // One pair of axes serves both series, so error and band share a scale. attachAxis needs
    // series and axis to be in the chart already, hence this order.
    std::tie(FXAxis, FYAxis) = AddValueAxes(chart());
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(FBand), static_cast<QAbstractSeries*>(FErrors)}) {
        series->attachAxis(FXAxis);
        series->attachAxis(FYAxis);
    }
}

// Removes the points only; axis titles and ranges stay as they are until the next ShowSeries.
void TAccuracyChartView::Clear() {
    FErrors->clear();
    FBandUpper->clear();
    FBandLower->clear();
}

void TAccuracyChartView::ShowSeries(const QList<QPointF>& errors, const QList<QPointF>& bandUpper,
                                    const QList<QPointF>& bandLower,
                                    const QString& temperatureTitle, const QString& errorTitle) {
    // replace swaps all points in one step, where appending them singly would signal the chart for
    // each.
    FErrors->replace(errors);
    FBandUpper->replace(bandUpper);
    FBandLower->replace(bandLower);
    FXAxis->setTitleText(temperatureTitle);
    FYAxis->setTitleText(errorTitle);

    double xMin = 0, xMax = 0, largestError = 0, largestHalf = 0;
    bool any = false;
    // The first point sets both limits. Starting from 0 instead would stretch a sweep of 20 to 80
    // degrees to 0 to 80.
    const auto extend = [&](const QPointF& p) {
        xMin = any ? std::min(xMin, p.x()) : p.x();
        xMax = any ? std::max(xMax, p.x()) : p.x();
        any = true;
    };
    for (const QPointF& p : errors) {
        extend(p);
        largestError = std::max(largestError, std::fabs(p.y()));
    }
    // The upper edge is enough: the lower one has the same x values and mirrored heights.
    for (const QPointF& p : bandUpper) {
        extend(p);
        largestHalf = std::max(largestHalf, p.y());
    }
    // A range of no width cannot be drawn: a single point at 25 gets 24 to 26, and no points at
    // all get -1 to 1.
    if (xMin == xMax) {
        xMin -= 1;
        xMax += 1;
    }
    // Where the code hardly changes the band is wide: it may not crowd out the error.
    if (largestError > 0)
        largestHalf = std::min(largestHalf, 4 * largestError);
    // A tenth of headroom. With a largest error of 0.05 and a half band of 1, the band counts as
    // 0.2 and the axis reaches 0.22; with no error to show, the band counts in full.
    double yMax = 1.1 * std::max(largestError, largestHalf);
    if (!(yMax > 0) || !std::isfinite(yMax))
        yMax = 1;
    FXAxis->setRange(xMin, xMax);
    FXAxis->applyNiceNumbers();
    // Symmetric, so zero error lies in the middle; applyNiceNumbers may then widen the range to
    // round ticks.
    FYAxis->setRange(-yMax, yMax);
    FYAxis->applyNiceNumbers();
}

}  // namespace quenlox::app
