#include "ResultsChartView.h"

#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScreen>
#include <QValueAxis>
#include <algorithm>
#include <vector>

#include "ChartPoints.h"
#include "LogAxisLabels.h"
#include "UiTexts.h"

namespace quenlox::app {

namespace {

const QColor kSeriesColour(0, 0, 255);
/// The curve is thinned for drawing to the pixel columns of the screen, or of this many.
constexpr int kFewestDrawingColumns = 1024;

struct TRange {
    double min = 0;
    double max = 1;
};

template <typename Coordinate>
TRange ExtentOf(const QList<QPointF>& points, Coordinate coordinate) {
    if (points.isEmpty())
        return {};
    TRange range{coordinate(points.first()), coordinate(points.first())};
    for (const QPointF& point : points) {
        range.min = std::min(range.min, coordinate(point));
        range.max = std::max(range.max, coordinate(point));
    }
    if (range.min == range.max) {
        range.min -= 1;
        range.max += 1;
    }
    return range;
}

/// setRange(min, max) and applyNiceNumbers() as one change of the axis: the nice numbers
/// are worked out on an axis outside any chart, from the same range and tick count, so
/// the chart lays out its axis labels once instead of three times.
void SetNiceRange(QValueAxis* axis, double min, double max) {
    QValueAxis probe;
    probe.setTickCount(axis->tickCount());
    probe.setRange(min, max);
    probe.applyNiceNumbers();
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
    ReplaceCodeAxis();
}

void TResultsChartView::ShowResults(const QList<QPointF>& points, const QString& temperatureTitle) {
    FPoints = points;
    // Every change of an axis lays the series out again: the old curve goes first and the
    // axes are fitted before the new one comes, so the curve is laid out once.
    FSeries->clear();
    FSeries->setPointsVisible(FShowPoints);
    FXAxis->setTitleText(temperatureTitle);
    FitAxesToData();
    FSeries->replace(PointsToDraw());
    UpdateSeriesVisibility();
}

int TResultsChartView::DrawingColumns() const {
    const QScreen* shown = screen();
    const int screenWidth =
        shown != nullptr ? qRound(shown->geometry().width() * shown->devicePixelRatio()) : 0;
    return std::max(kFewestDrawingColumns, screenWidth);
}

QList<QPointF> TResultsChartView::PointsToDraw() const {
    return DrawnPoints(FPoints, DrawingColumns());
}

void TResultsChartView::SetLogarithmic(bool logarithmic) {
    if (logarithmic == FLogarithmic)
        return;
    FLogarithmic = logarithmic;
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
    if (!FLogarithmic)
        chart()->addAxis(FYAxis, Qt::AlignLeft);
    FSeries->attachAxis(FYAxis);
    FitAxesToData();
    UpdateSeriesVisibility();
}

void TResultsChartView::FitAxesToData() {
    const TRange x = ExtentOf(FPoints, [](const QPointF& p) { return p.x(); });
    SetNiceRange(FXAxis, x.min, x.max);
    if (FLogarithmic) {
        QList<QPointF> positive;
        for (const QPointF& point : FPoints)
            if (point.y() > 0)
                positive.append(point);
        TRange y = ExtentOf(positive, [](const QPointF& p) { return p.y(); });
        if (positive.isEmpty())
            y = {1, 10};
        if (y.min <= 0)
            y.min = y.max / 10;
        FYAxis->setRange(y.min, y.max);
        return;
    }
    const TRange y = ExtentOf(FPoints, [](const QPointF& p) { return p.y(); });
    SetNiceRange(static_cast<QValueAxis*>(FYAxis), y.min, y.max);
}

void TResultsChartView::UpdateSeriesVisibility() {
    const bool drawable = !FLogarithmic || std::all_of(FPoints.cbegin(), FPoints.cend(),
                                                       [](const QPointF& p) { return p.y() > 0; });
    FSeries->setVisible(drawable);
}

}  // namespace quenlox::app
