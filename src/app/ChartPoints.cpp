/*
 * Thins a chart's points: PointsToDraw picks the indexes to keep for a number of pixel columns,
 * and both DrawnPoints copy out the points at those indexes. AddValueAxes gives a chart its pair
 * of axes.
 */
#include "ChartPoints.h"

#include <vector>

#include "util/CurveDecimation.h"

namespace quenlox::app {

QList<QPointF> DrawnPoints(const QList<QPointF>& points, int columns) {
    std::vector<double> x(static_cast<std::size_t>(points.size()));
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = points[static_cast<qsizetype>(i)].x();
        y[i] = points[static_cast<qsizetype>(i)].y();
    }
    const std::vector<std::size_t> kept = quenlox::PointsToDraw(x, y, columns);
    // As many indexes as points means nothing was dropped; the list is implicitly shared, so
    // returning it copies no points.
    if (kept.size() == x.size())
        return points;
    QList<QPointF> drawn;
    drawn.reserve(static_cast<qsizetype>(kept.size()));
    for (std::size_t i : kept) drawn.append(points[static_cast<qsizetype>(i)]);
    return drawn;
}

QList<QPointF> DrawnPoints(std::span<const double> x, std::span<const double> y, int columns) {
    const std::vector<std::size_t> kept = quenlox::PointsToDraw(x, y, columns);
    QList<QPointF> drawn;
    drawn.reserve(static_cast<qsizetype>(kept.size()));
    for (std::size_t i : kept) drawn.append(QPointF(x[i], y[i]));
    return drawn;
}

std::pair<QValueAxis*, QValueAxis*> AddValueAxes(QChart* chart) {
    auto* x = new QValueAxis(chart);
    auto* y = new QValueAxis(chart);
    for (QValueAxis* axis : {x, y}) axis->setLabelFormat(QStringLiteral("%g"));
    // addAxis makes the chart the axis's owner; a series still has to be attached to the axis to
    // be drawn on its scale.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    return {x, y};
}

}  // namespace quenlox::app
