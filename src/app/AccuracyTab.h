#pragma once
// The accuracy tab of the generate-code page: the accuracy report of the last table (of
// whatever shape) in a few lines, its warnings in red and a chart of the lookup's error against
// temperature with the band of half an ADC count.
//
// The report is computed on a thread of the tab's own pool from a copy of the pipeline's
// input (it builds its own evaluator), so showing a table of 100 001 rows does not wait
// for it: the tab reads "computing…" until the result arrives. A newer table asks the
// running computation to stop and its result, should it still come, is dropped.

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "BudgetPanel.h"
#include "accuracy/AccuracyReport.h"

class QAreaSeries;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace quenlox {
class TStopToken;
}

namespace quenlox::app {

class TAccuracyChartView;

class TAccuracyTab : public QWidget {
    Q_OBJECT
  public:
    /// A report made from copies of what it needs (TQuenloxFlow::AccuracyReportJob).
    using TReportJob = std::function<TAccuracyReport()>;
    /// Computes the report of a job; runs on a pool thread with the computation's stop
    /// token current. Runs the job unless a test replaces it.
    using TReportFunction = std::function<TAccuracyReport(const TReportJob&)>;

    explicit TAccuracyTab(QWidget* parent);
    /// Asks a running computation to stop and waits for it.
    ~TAccuracyTab() override;

    /// Shows "computing…" and starts the report of `job` (temperatures and errors in
    /// `units`), replacing the one running: at once while the tab is shown, otherwise once
    /// the page has been up for a moment (or when the tab is shown, if that comes first), so
    /// that the report is ready when the user looks without slowing down the page's own work
    /// after Next. The error budget of `budget` is computed beside the report for the
    /// budget panel (nothing: no budget asked; `problem`: why there is none); `limit` is
    /// the budget limit the panel warns of.
    void ShowReportOf(TReportJob job, TTemperatureUnitsEnum units,
                      std::optional<TBudgetInput> budget, std::string problem,
                      std::optional<long double> limit);
    /// Places the panel below the report's chart; it shows the budget of every report
    /// from then on.
    void AddBudgetPanel(TBudgetPanel* panel);
    TBudgetPanel* BudgetPanel() const { return FBudget; }
    bool Computing() const { return FComputing; }
    /// A computation is waiting to start (see ShowReportOf).
    bool Waiting() const { return FPending.has_value(); }

    void SetReportFunction(TReportFunction function) { FReportFunction = std::move(function); }

    QLabel* Summary() const { return FSummary; }
    QLabel* Warnings() const { return FWarnings; }
    TAccuracyChartView* Chart() const { return FChart; }

  signals:
    /// A report (or the error that stopped it) of the latest input is shown.
    void ReportShown();

  private:
    /// What the tab shows of one computation, prepared on the pool thread.
    struct TOutcome {
        QString Summary;
        QString Warnings;
        QList<QPointF> Errors;
        QList<QPointF> BandUpper;
        QList<QPointF> BandLower;
        QString TemperatureTitle;
        QString ErrorTitle;
        TBudgetOutcome Budget;
    };
    /// What a computation is given: the report's input and the budget's.
    struct TPending {
        TReportJob Job;
        TTemperatureUnitsEnum Units = TTemperatureUnitsEnum::mCelsius;
        std::optional<TBudgetInput> Budget;
        std::string BudgetProblem;
        std::optional<long double> Limit;
    };
    static TOutcome Compute(const TReportFunction& function, const TPending& pending,
                            char decimalSeparator);
    void ShowOutcome(quint64 serial, const TOutcome& outcome);
    void StopRunning();
    void StartPending();
    void showEvent(QShowEvent* event) override;

    QLabel* FSummary;
    QLabel* FWarnings;
    TAccuracyChartView* FChart;
    TBudgetPanel* FBudget = nullptr;
    TReportFunction FReportFunction;
    /// Numbers each computation; only the latest one's result is shown.
    quint64 FSerial = 0;
    bool FComputing = false;
    std::shared_ptr<TStopToken> FRunningToken;
    /// The input waiting for its computation to start, and the delay before it does.
    std::optional<TPending> FPending;
    QTimer* FStartTimer;
    QThreadPool FPool;
};

/// The chart of the accuracy tab: the error per ADC code (blue) and ± half a count of
/// the unrounded code per row (a grey band), both against the true temperature.
class TAccuracyChartView : public QChartView {
    Q_OBJECT
  public:
    explicit TAccuracyChartView(QWidget* parent);

    /// Replaces both series; the axes fit the error and the band.
    void ShowSeries(const QList<QPointF>& errors, const QList<QPointF>& bandUpper,
                    const QList<QPointF>& bandLower, const QString& temperatureTitle,
                    const QString& errorTitle);
    void Clear();

    QLineSeries* ErrorSeries() const { return FErrors; }
    QAreaSeries* BandSeries() const { return FBand; }

  private:
    QLineSeries* FErrors;
    QLineSeries* FBandUpper;
    QLineSeries* FBandLower;
    QAreaSeries* FBand;
    QValueAxis* FXAxis;
    QValueAxis* FYAxis;
};

}  // namespace quenlox::app
