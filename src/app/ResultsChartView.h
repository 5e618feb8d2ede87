#pragma once
// The results chart: code against temperature as one blue line, axes sized to the data,
// a linear or logarithmic code axis that survives rebuilds, point markers on demand and
// a copy to the clipboard.

#include <QChartView>
#include <span>
#include <vector>

class QAbstractAxis;
class QLineSeries;
class QValueAxis;

namespace quenlox::app {

class TResultsChartView : public QChartView {
    Q_OBJECT
  public:
    explicit TResultsChartView(QWidget* parent);

    /// Replaces the curve by that of the points (x[i], y[i]), `x` and `y` as long as each
    /// other; `temperatureTitle` is the X axis title. Point markers are shown as
    /// ShowPoints() says. A curve of far more points than the view has pixel columns is
    /// drawn through the first, lowest, highest and last point of each column (the same
    /// line), thinned again when the view grows wider; Series() then holds those,
    /// PointCount() counts every point.
    void ShowResults(std::span<const double> x, std::vector<double> y,
                     const QString& temperatureTitle);
    void SetLogarithmic(bool logarithmic);
    bool Logarithmic() const { return FLogarithmic; }
    void SetShowPoints(bool show);
    bool ShowPoints() const { return FShowPoints; }
    /// The chart as a picture on the clipboard.
    void CopyToClipboard();

    QLineSeries* Series() const { return FSeries; }
    qsizetype PointCount() const { return FPointCount; }
    QValueAxis* TemperatureAxis() const { return FXAxis; }
    QAbstractAxis* CodeAxis() const { return FYAxis; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct TRange {
        double Min = 0;
        double Max = 1;
    };

    void ReplaceCodeAxis();
    /// The view's width in device pixels.
    int DrawingColumns() const;
    /// The series: the curve thinned for the view as wide as it is.
    void DrawCurve();
    void FitAxesToData();
    /// A logarithmic axis cannot show codes of 0 or less: the curve is then not drawn.
    void UpdateSeriesVisibility();

    QLineSeries* FSeries;
    QValueAxis* FXAxis;
    QAbstractAxis* FYAxis = nullptr;
    /// What the axes need of the whole curve: the extremes of its temperatures, of its
    /// codes and of its codes above 0, and whether every code is above 0.
    qsizetype FPointCount = 0;
    TRange FXRange;
    TRange FYRange;
    TRange FPositiveYRange;
    bool FAllPositive = true;
    /// The whole curve, and the columns its series was thinned for.
    std::vector<double> FX;
    std::vector<double> FY;
    int FDrawnColumns = 0;
    bool FLogarithmic = false;
    bool FShowPoints = false;
};

}  // namespace quenlox::app
