#include "ResultsChartView.h"

#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QValueAxis>
#include <algorithm>
#include <limits>

#include "ChartPoints.h"
#include "LogAxisLabels.h"
#include "UiTexts.h"

namespace quenlox::app {

namespace {

const QColor kSeriesColour(0, 0, 255);

/// A range of one value v widened to v - 1 .. v + 1, for an axis to show.
template <typename Range>
Range Widened(Range range) {
    if (range.Min == range.Max) {
        range.Min -= 1;
        range.Max += 1;
    }
    return range;
}

/// The lowest and highest of the values (0 to 1 for none).
template <typename Range>
Range ExtentOf(std::span<const double> values) {
    if (values.empty())
        return {0, 1};
    Range range{values.front(), values.front()};
    for (const double value : values) {
        range.Min = std::min(range.Min, value);
        range.Max = std::max(range.Max, value);
    }
    return Widened(range);
}

/// The lowest and highest of the values above 0 (1 to 10 for none), and whether all are.
template <typename Range>
Range PositiveExtentOf(std::span<const double> values, bool& allPositive) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    Range range{kInfinity, -kInfinity};
    allPositive = true;
    for (const double value : values) {
        const bool positive = value > 0;
        allPositive = allPositive && positive;
        range.Min = std::min(range.Min, positive ? value : kInfinity);
        range.Max = std::max(range.Max, positive ? value : -kInfinity);
    }
    return range.Max > 0 ? Widened(range) : Range{1, 10};
}

/// setRange(min, max) and applyNiceNumbers() as one change of the axis: the nice numbers
/// are worked out on an axis outside any chart, from the same range and tick count, so
/// the chart lays out its axis labels once instead of three times.
void SetNiceRange(QValueAxis* axis, double min, double max) {
    QValueAxis probe;
    probe.setTickCount(axis->tickCount());
    probe.setRange(min, max);
    probe.applyNiceNumbers();
    // Touched only when it differs, since setting it is one more change of the axis.
    if (probe.tickCount() != axis->tickCount())
        axis->setTickCount(probe.tickCount());
    axis->setRange(probe.min(), probe.max());
}

}  // namespace

TResultsChartView::TResultsChartView(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("ResultChart"));
    setToolTip(QString::fromUtf8(txt::kResultChartHint));
    setRenderHint(QPainter::Antialiasing, false);
    chart()->setTitle(QString::fromUtf8(txt::kResultChartTitle));
    chart()->legend()->hide();

    FSeries = new QLineSeries(chart());
    FSeries->setObjectName(QStringLiteral("ResultSeries1"));
    QPen pen(kSeriesColour);
    pen.setStyle(Qt::SolidLine);
    FSeries->setPen(pen);
    FSeries->setPointsVisible(false);
    chart()->addSeries(FSeries);

    FXAxis = new QValueAxis(chart());
    FXAxis->setLabelFormat(QStringLiteral("%g"));
    chart()->addAxis(FXAxis, Qt::AlignBottom);
    FSeries->attachAxis(FXAxis);
    // Comes last, as it attaches the series to the new axis and fits the temperature axis, so both
    // must exist.
    ReplaceCodeAxis();
}

void TResultsChartView::ShowResults(std::span<const double> x, std::vector<double> y,
                                    const QString& temperatureTitle) {
    FX.assign(x.begin(), x.end());
    FY = std::move(y);
    FPointCount = static_cast<qsizetype>(FX.size());
    FXRange = ExtentOf<TRange>(FX);
    FYRange = ExtentOf<TRange>(FY);
    FPositiveYRange = PositiveExtentOf<TRange>(FY, FAllPositive);
    // Every change of an axis lays the series out again: the old curve goes first and the
    // axes are fitted before the new one comes, so the curve is laid out once.
    FSeries->clear();
    FSeries->setPointsVisible(FShowPoints);
    FXAxis->setTitleText(temperatureTitle);
    FitAxesToData();
    DrawCurve();
    UpdateSeriesVisibility();
}

void TResultsChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    if (DrawingColumns() > FDrawnColumns && !FX.empty())
        DrawCurve();
}

int TResultsChartView::DrawingColumns() const {
    return std::max(1, qRound(width() * devicePixelRatioF()));
}

void TResultsChartView::DrawCurve() {
    FDrawnColumns = DrawingColumns();
    FSeries->replace(DrawnPoints(FX, FY, FDrawnColumns));
}

void TResultsChartView::SetLogarithmic(bool logarithmic) {
    if (logarithmic == FLogarithmic)
        return;
    FLogarithmic = logarithmic;
    // This also refits the axes and updates the visibility. The drawn points stay, since their
    // selection does not depend on the scale.
    ReplaceCodeAxis();
}

void TResultsChartView::SetShowPoints(bool show) {
    FShowPoints = show;
    FSeries->setPointsVisible(show);
}

void TResultsChartView::CopyToClipboard() {
    QApplication::clipboard()->setPixmap(grab());
}

void TResultsChartView::ReplaceCodeAxis() {
    if (FYAxis != nullptr) {
        // The series lets go of the axis and the label helper is removed before the axis leaves
        // the chart and is deleted. On the first call, from the constructor, there is none yet.
        FSeries->detachAxis(FYAxis);
        TLogAxisLabels::RemoveFrom(FYAxis);
        chart()->removeAxis(FYAxis);
        delete FYAxis;
    }
    if (FLogarithmic) {
        auto* axis = new QLogValueAxis(chart());
        axis->setLabelFormat(QStringLiteral("%g"));
        FYAxis = axis;
        FYAxis->setTitleText(QString::fromUtf8(txt::kResultChartYTitle));
        chart()->addAxis(FYAxis, Qt::AlignLeft);
        new TLogAxisLabels(chart(), axis);
    } else {
        auto* axis = new QValueAxis(chart());
        axis->setLabelFormat(QStringLiteral("%g"));
        FYAxis = axis;
    }
    FYAxis->setTitleText(QString::fromUtf8(txt::kResultChartYTitle));
    // The logarithmic axis was added above, before its label helper was made; the linear one is
    // added only here, with its title set.
    if (!FLogarithmic)
        chart()->addAxis(FYAxis, Qt::AlignLeft);
    FSeries->attachAxis(FYAxis);
    FitAxesToData();
    UpdateSeriesVisibility();
}

void TResultsChartView::FitAxesToData() {
    SetNiceRange(FXAxis, FXRange.Min, FXRange.Max);
    if (FLogarithmic) {
        TRange y = FPositiveYRange;
        if (y.Min <= 0)
            y.Min = y.Max / 10;
        FYAxis->setRange(y.Min, y.Max);
        return;
    }
    SetNiceRange(static_cast<QValueAxis*>(FYAxis), FYRange.Min, FYRange.Max);
}

void TResultsChartView::UpdateSeriesVisibility() {
    FSeries->setVisible(!FLogarithmic || FAllPositive);
}

}  // namespace quenlox::app
