#pragma once
// The resistance chart of the characteristic page: the sampled curve (red line) and the
// measured points (blue squares) the core computed, automatic axes, a linear or
// logarithmic resistance axis that survives redraws, and a copy to the clipboard.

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
    /// "C" or "F": the temperature axis title.
    void SetTemperatureUnit(const QString& letter);
    void SetLogarithmic(bool logarithmic);
    bool Logarithmic() const { return FLogarithmic; }
    /// The chart as a picture on the clipboard.
    void CopyToClipboard();

    QLineSeries* CurveSeries() const { return FCurve; }
    QScatterSeries* MeasuredSeries() const { return FMeasured; }
    QAbstractAxis* TemperatureAxis() const;
    QAbstractAxis* ResistanceAxis() const { return FYAxis; }

  private:
    void RemoveSeries();
    void ReplaceResistanceAxis();
    void AttachSeries(QAbstractSeries* series);
    void FitAxesToContent();

    QValueAxis* FXAxis;
    QAbstractAxis* FYAxis = nullptr;
    QLineSeries* FCurve = nullptr;
    QScatterSeries* FMeasured = nullptr;
    bool FLogarithmic = false;
    QString FYTitle;
};

}  // namespace quenlox::app
