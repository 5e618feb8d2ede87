#pragma once
// The results chart: code against temperature as one blue line, axes sized to the data,
// a linear or logarithmic code axis that survives rebuilds, point markers on demand and
// a copy to the clipboard.

#include <QChartView>
#include <QList>
#include <QPointF>

class QAbstractAxis;
class QLineSeries;
class QValueAxis;

namespace quenlox::app {

class TResultsChartView : public QChartView {
    Q_OBJECT
  public:
    explicit TResultsChartView(QWidget* parent);

    /// Replaces the curve; `temperatureTitle` is the X axis title. Point markers are
    /// shown as ShowPoints() says. A curve of far more points than the screen has pixel
    /// columns is drawn through the first, lowest, highest and last point of each column
    /// (the same line); Series() then holds those, Points() every point.
    void ShowResults(const QList<QPointF>& points, const QString& temperatureTitle);
    void SetLogarithmic(bool logarithmic);
    bool Logarithmic() const { return FLogarithmic; }
    void SetShowPoints(bool show);
    bool ShowPoints() const { return FShowPoints; }
    /// The chart as a picture on the clipboard.
    void CopyToClipboard();

    QLineSeries* Series() const { return FSeries; }
    const QList<QPointF>& Points() const { return FPoints; }
    QValueAxis* TemperatureAxis() const { return FXAxis; }
    QAbstractAxis* CodeAxis() const { return FYAxis; }

  private:
    void ReplaceCodeAxis();
    int DrawingColumns() const;
    QList<QPointF> PointsToDraw() const;
    void FitAxesToData();
    /// A logarithmic axis cannot show codes of 0 or less: the curve is then not drawn.
    void UpdateSeriesVisibility();

    QLineSeries* FSeries;
    QValueAxis* FXAxis;
    QAbstractAxis* FYAxis = nullptr;
    QList<QPointF> FPoints;
    bool FLogarithmic = false;
    bool FShowPoints = false;
};

}  // namespace quenlox::app
