#pragma once
// The error budget on the accuracy tab: the tolerances as a small table (each source, the
// tolerance given, the one the formula declares) with the budget limit, the figures, the
// worst-case and RSS bands against temperature and each source's share of the worst case,
// stacked.
//
// The budget is computed with the accuracy report on the tab's pool thread (Compute); the
// panel shows what comes back. Editing a tolerance sets it in the flow at once (or shows why
// it is refused and puts the cell back) and asks for a new budget.

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "budget/ErrorBudget.h"

class QAreaSeries;
class QLabel;
class QLineEdit;
class QLineSeries;
class QTableWidget;
class QTableWidgetItem;
class QValueAxis;

namespace quenlox {
class TQuenloxFlow;
}

namespace quenlox::app {

class TAppExceptionHandler;

/// What the panel shows of one budget, prepared away from the window's thread.
struct TBudgetOutcome {
    /// False when no tolerance is given: the panel then says how to get a budget.
    bool Asked = false;
    QString Figures;
    /// Red: the budget's failure, or the limit it exceeds.
    QString Warning;
    QString TemperatureTitle;
    QString ErrorTitle;
    /// Against temperature, rows out of range left out, thinned for drawing.
    QList<QPointF> Worst;
    QList<QPointF> Rss;
    /// Each source's |e|, then the quantisation and the lookup, as the upper edges of the
    /// stacked layers (the sum up to and including it).
    QStringList LayerNames;
    QList<QList<QPointF>> Layers;
};

/// A chart of bands or layers between two edges, against temperature.
class TBudgetChartView : public QChartView {
    Q_OBJECT
  public:
    TBudgetChartView(const char* objectName, const char* title, const char* hint, QWidget* parent);
    /// Replaces the areas: each between its lower and upper edge, in the colours given.
    void ShowAreas(const QStringList& names, const QList<QList<QPointF>>& upper,
                   const QList<QList<QPointF>>& lower, const QString& temperatureTitle,
                   const QString& errorTitle);
    void Clear();
    QList<QAreaSeries*> Areas() const { return FAreas; }

  private:
    QList<QAreaSeries*> FAreas;
    QValueAxis* FXAxis;
    QValueAxis* FYAxis;
};

class TBudgetPanel : public QWidget {
    Q_OBJECT
  public:
    /// The flow and the error handler must outlive the panel.
    TBudgetPanel(quenlox::TQuenloxFlow& flow, TAppExceptionHandler& errors, QWidget* parent);

    /// The budget of `input` as the panel shows it; nothing asked without an input, and
    /// `problem` as the warning when the input could not be made. Runs on any thread.
    static TBudgetOutcome Compute(const std::optional<quenlox::TBudgetInput>& input,
                                  const std::string& problem, std::optional<long double> limit,
                                  char decimalSeparator);
    /// The flow's budget input for its last table, or the problem that keeps it from one.
    static std::optional<quenlox::TBudgetInput> InputOf(const quenlox::TQuenloxFlow& flow,
                                                        std::string& problem);

    /// The table and the limit anew from the flow (its formula's parameters may have
    /// changed).
    void ShowTolerances();
    void ShowComputing();
    void ShowBudget(const TBudgetOutcome& outcome);

    QTableWidget* ToleranceTable() const { return FTable; }
    QLineEdit* LimitEdit() const { return FLimit; }
    QLabel* Figures() const { return FFigures; }
    QLabel* Warning() const { return FWarning; }
    TBudgetChartView* BandsChart() const { return FBands; }
    TBudgetChartView* ShareChart() const { return FShare; }

  signals:
    /// A tolerance or the limit took effect: the budget is to be computed anew (the table
    /// shown anew too, so a receiver is to be queued: the signal comes from the table's own
    /// change notice).
    void TolerancesChanged();

  private:
    void ToleranceEdited(QTableWidgetItem* item);
    void LimitEdited();
    /// The sources the table lists: the reserved ones and the formula's parameters.
    std::vector<std::string> SourceNames(std::vector<std::string>& declared) const;

    quenlox::TQuenloxFlow& FFlow;
    TAppExceptionHandler& FErrors;
    QTableWidget* FTable;
    QLineEdit* FLimit;
    QLabel* FFigures;
    QLabel* FWarning;
    TBudgetChartView* FBands;
    TBudgetChartView* FShare;
};

}  // namespace quenlox::app
