#pragma once
// The resistance chart of the characteristic page: the sampled curve (red line) and the
// measured points (blue squares) the core computed, automatic axes, a linear or
// logarithmic resistance axis that survives redraws, the residuals of the last fit (small
// green dots on an axis of their own at the right), and a copy to the clipboard.

#include <QChartView>

#include "flow/CharacteristicPage.h"

class QAbstractAxis;
class QAbstractSeries;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace quenlox::app {

class TResistanceChartView : public QChartView {
    Q_OBJECT
  public:
    explicit TResistanceChartView(QWidget* parent);

    /// Shows what the core drew; an undrawn chart is shown empty.
    void ShowChart(const quenlox::TResistanceChart& content);
    /// The fit's residuals (temperature, model minus measured, both in the input units);
    /// none hides the series and its axis. ShowChart removes them: show them after it.
    void ShowResiduals(const QList<QPointF>& residuals);
    /// "C" or "F": the temperature axis title and the residual axis title.
    void SetTemperatureUnit(const QString& symbol);
    void SetLogarithmic(bool logarithmic);
    bool Logarithmic() const { return FLogarithmic; }
    /// The chart as a picture on the clipboard.
    void CopyToClipboard();

    QLineSeries* CurveSeries() const { return FCurve; }
    QScatterSeries* MeasuredSeries() const { return FMeasured; }
    QScatterSeries* ResidualSeries() const { return FResiduals; }
    QValueAxis* ResidualAxis() const { return FResidualAxis; }
    QAbstractAxis* TemperatureAxis() const;
    QAbstractAxis* ResistanceAxis() const { return FYAxis; }

  private:
    void RemoveSeries();
    void ReplaceResistanceAxis();
    void AttachSeries(QAbstractSeries* series);
    void FitAxesToContent();
    void RemoveResiduals();

    QValueAxis* FXAxis;
    QAbstractAxis* FYAxis = nullptr;
    QLineSeries* FCurve = nullptr;
    QScatterSeries* FMeasured = nullptr;
    QValueAxis* FResidualAxis;
    QScatterSeries* FResiduals = nullptr;
    bool FLogarithmic = false;
    QString FYTitle;
};

}  // namespace quenlox::app
