/*
 * Draws resistance against temperature on a Qt chart, with fit residuals on a second vertical axis
 * at the right. ShowChart drops the old series, builds new ones from the core's points, attaches
 * them to the axes and then fits the axes to the data. FCurve doubles as the sign that something
 * is drawn: residuals and axis fitting do nothing while it is null. Residuals go with the other
 * series on a redraw, so ShowResiduals has to follow ShowChart. Switching between linear and
 * logarithmic swaps the axis object and keeps the series.
 */
#include "ResistanceChartView.h"

#include <QApplication>
#include <QClipboard>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "CoreText.h"
#include "LogAxisLabels.h"
#include "UiTexts.h"

namespace quenlox::app {

namespace {

// Running minimum and maximum. The first value sets both ends, so the initial zeros never count as
// data; low and high mean something only once empty is false.
struct TRange {
    double low = 0;
    double high = 0;
    bool empty = true;
    void Include(double value) {
        low = empty ? value : std::min(low, value);
        high = empty ? value : std::max(high, value);
        empty = false;
    }
};

// Joint range of both point lists along one coordinate, x or y, so that neither the curve nor the
// markers are cut off. It stays empty when both lists are.
TRange Extent(const QList<QPointF>& curve, const QList<QPointF>& measured, bool x) {
    TRange range;
    for (const auto* points : {&curve, &measured})
        for (const QPointF& point : *points) range.Include(x ? point.x() : point.y());
    return range;
}

const QColor kResidualColour(0, 140, 0);

/// The smallest 1, 2 or 5 times a power of ten above `value` (1 for nothing to show): the
/// residual axis then reads -L, 0 and L in a few characters.
double NiceLimit(double value) {
    // Written as a negated comparison so that NaN ends here too, along with zero and negative
    // values, before the logarithm.
    if (!(value > 0) || !std::isfinite(value))
        return 1;
    // For 0.3 the power is 0.1; 0.1 and 0.2 are too small, so the result is 0.5. The comparison is
    // strict, so 2 gives 5.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double mantissa : {1.0, 2.0, 5.0, 10.0})
        if (mantissa * power > value)
            return mantissa * power;
    // Reached only if rounding in log10 or pow leaves the power a decade too low.
    return 10 * power;
}

QList<QPointF> Points(const std::vector<quenlox::TChartPoint>& points) {
    QList<QPointF> result;
    result.reserve(static_cast<qsizetype>(points.size()));
    for (const auto& point : points) result.append({point.Temperature, point.Resistance});
    return result;
}

}  // namespace

TResistanceChartView::TResistanceChartView(QWidget* parent)
    : QChartView(parent), FXAxis(new QValueAxis), FResidualAxis(new QValueAxis) {
    setObjectName(QStringLiteral("ResistanceChart"));
    setRenderHint(QPainter::Antialiasing);
    chart()->setTitle(QString::fromUtf8(txt::kResistanceChartTitle));
    chart()->setBackgroundBrush(Qt::white);
    chart()->legend()->hide();
    chart()->setMargins(QMargins(4, 4, 4, 4));
    FXAxis->setLabelFormat(QStringLiteral("%g"));
    FXAxis->setRange(-40, 80);
    chart()->addAxis(FXAxis, Qt::AlignBottom);
    // Must be set before ReplaceResistanceAxis, which copies it to the new axis.
    FYTitle = QString::fromUtf8(txt::kResistanceAxisOhm);
    ReplaceResistanceAxis();
    FResidualAxis->setObjectName(QStringLiteral("ResidualAxis"));
    FResidualAxis->setLabelFormat(QStringLiteral("%g"));
    // With a range symmetric about 0, three ticks fall on the lower limit, 0 and the upper limit.
    FResidualAxis->setTickCount(3);
    FResidualAxis->setLinePenColor(kResidualColour);
    FResidualAxis->setLabelsColor(kResidualColour);
    FResidualAxis->setTitleBrush(kResidualColour);
    chart()->addAxis(FResidualAxis, Qt::AlignRight);
    FResidualAxis->hide();
}

QAbstractAxis* TResistanceChartView::TemperatureAxis() const {
    return FXAxis;
}

void TResistanceChartView::ShowChart(const quenlox::TResistanceChart& content) {
    RemoveSeries();
    // Kept in a field as well as on the axis, because a later change of scale creates a new axis
    // that needs the same title. Set before the early return, so an undrawn chart has its title
    // too.
    FYTitle =
        FromCoreText(content.YAxisTitle.empty() ? txt::kResistanceAxisOhm : content.YAxisTitle);
    FYAxis->setTitleText(FYTitle);
    if (!content.Drawn)
        return;

    FCurve = new QLineSeries;
    FCurve->setObjectName(QStringLiteral("ResistanceCurve"));
    FCurve->setPen(QPen(Qt::red, 2));
    FCurve->append(Points(content.Curve));
    AttachSeries(FCurve);
    if (!content.Measured.empty()) {
        FMeasured = new QScatterSeries;
        FMeasured->setObjectName(QStringLiteral("MeasuredPoints"));
        FMeasured->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        FMeasured->setMarkerSize(7);
        FMeasured->setColor(Qt::blue);
        FMeasured->setBorderColor(Qt::blue);
        FMeasured->append(Points(content.Measured));
        AttachSeries(FMeasured);
    }
    FitAxesToContent();
}

void TResistanceChartView::SetTemperatureUnit(const QString& symbol) {
    FXAxis->setTitleText(QString::fromUtf8(txt::kTemperatureAxisTitle) + symbol);
    FResidualAxis->setTitleText(QString::fromUtf8(txt::kResidualAxisTitle) + symbol);
}

void TResistanceChartView::ShowResiduals(const QList<QPointF>& residuals) {
    RemoveResiduals();
    if (residuals.isEmpty() || !FCurve)
        return;
    FResiduals = new QScatterSeries;
    FResiduals->setObjectName(QStringLiteral("ResidualPoints"));
    FResiduals->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    FResiduals->setMarkerSize(5);
    FResiduals->setColor(kResidualColour);
    FResiduals->setBorderColor(kResidualColour);
    FResiduals->append(residuals);
    chart()->addSeries(FResiduals);
    FResiduals->attachAxis(FXAxis);
    // Only the temperature axis is shared. The residuals have their own vertical scale and take no
    // part in FitAxesToContent.
    FResiduals->attachAxis(FResidualAxis);
    // Symmetric about 0, so that the sign of a residual reads at a glance.
    double largest = 0;
    for (const QPointF& point : residuals)
        if (std::isfinite(point.y()))
            largest = std::max(largest, std::fabs(point.y()));
    FResidualAxis->setRange(-NiceLimit(largest), NiceLimit(largest));
    FResidualAxis->show();
}

void TResistanceChartView::RemoveResiduals() {
    if (FResiduals) {
        // removeSeries hands ownership back to the caller, so the series must be deleted here.
        chart()->removeSeries(FResiduals);
        delete FResiduals;
        FResiduals = nullptr;
    }
    FResidualAxis->hide();
}

void TResistanceChartView::SetLogarithmic(bool logarithmic) {
    if (logarithmic == FLogarithmic)
        return;
    FLogarithmic = logarithmic;
    // The old axis is deleted, so the curve and the measured points must be attached to its
    // replacement, which starts with a default range until it is fitted. The residuals don't use
    // this axis.
    ReplaceResistanceAxis();
    if (FCurve)
        FCurve->attachAxis(FYAxis);
    if (FMeasured)
        FMeasured->attachAxis(FYAxis);
    FitAxesToContent();
}

void TResistanceChartView::CopyToClipboard() {
    QApplication::clipboard()->setPixmap(grab());
}

void TResistanceChartView::RemoveSeries() {
    RemoveResiduals();
    // This deletes the series objects, so the pointers are cleared right after. The residuals are
    // removed beforehand, which also hides their axis.
    chart()->removeAllSeries();
    FCurve = nullptr;
    FMeasured = nullptr;
}

void TResistanceChartView::ReplaceResistanceAxis() {
    if (FYAxis) {
        // The label helper is taken off while the axis still exists.
        TLogAxisLabels::RemoveFrom(FYAxis);
        chart()->removeAxis(FYAxis);
        delete FYAxis;
    }
    if (FLogarithmic) {
        auto* axis = new QLogValueAxis;
        axis->setBase(10);
        axis->setLabelFormat(QStringLiteral("%g"));
        FYAxis = axis;
    } else {
        auto* axis = new QValueAxis;
        axis->setLabelFormat(QStringLiteral("%g"));
        FYAxis = axis;
    }
    FYAxis->setObjectName(QStringLiteral("ResistanceAxis"));
    FYAxis->setTitleText(FYTitle);
    // A logarithmic axis can't show 0, so its default range starts at 1.
    if (FLogarithmic)
        FYAxis->setRange(1, 10);
    else
        FYAxis->setRange(0, 1);
    chart()->addAxis(FYAxis, Qt::AlignLeft);
    if (FLogarithmic)
        new TLogAxisLabels(chart(), static_cast<QLogValueAxis*>(FYAxis));
}

void TResistanceChartView::AttachSeries(QAbstractSeries* series) {
    // The series must be in the chart before an axis can be attached to it.
    chart()->addSeries(series);
    series->attachAxis(FXAxis);
    series->attachAxis(FYAxis);
}

void TResistanceChartView::FitAxesToContent() {
    if (!FCurve)
        return;
    const QList<QPointF> measured = FMeasured ? FMeasured->points() : QList<QPointF>();
    const TRange x = Extent(FCurve->points(), measured, true);
    const TRange y = Extent(FCurve->points(), measured, false);
    if (x.empty)
        return;
    // A margin keeps the markers of the first and the last point inside the plot.
    const double span = x.high > x.low ? x.high - x.low : 1;
    // Temperatures from 0 to 100 give -2 to 102, which applyNiceNumbers then rounds to even steps.
    // A single temperature counts as a span of 1.
    FXAxis->setRange(x.low - span * 0.02, x.high + span * 0.02);
    FXAxis->applyNiceNumbers();
    if (FLogarithmic) {
        // Values from 10 to 1000 give 8 to 1250. The top is at least ten times the bottom, so 10
        // to 11 gives 8 to 80, a full decade. If the lowest value isn't positive, the axis starts
        // at 0.001.
        const double low = y.low > 0 ? y.low * 0.8 : 1e-3;
        FYAxis->setRange(low, std::max(y.high * 1.25, low * 10));
    } else {
        auto* axis = static_cast<QValueAxis*>(FYAxis);
        // Five percent of the height: 100 to 140 gives 98 to 142, while 1 to 41 is held at 0 below
        // and reaches 43.
        const double margin = (y.high - y.low) * 0.05;
        // Resistances are positive: the axis starts at 0 at the lowest.
        const double low = y.low >= 0 ? std::max(0.0, y.low - margin) : y.low - margin;
        // A flat curve has no margin, so 1 is added on top to keep the range from collapsing: a
        // constant 100 gives 100 to 101.
        axis->setRange(low, y.high + (margin > 0 ? margin : 1));
        axis->applyNiceNumbers();
    }
}

}  // namespace quenlox::app
