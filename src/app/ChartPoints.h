#pragma once
// A chart's points thinned for drawing (util/CurveDecimation.h): the line through the kept
// points covers the same pixels as the line through all of them; and the value axes the
// charts share.

#include <QChart>
#include <QList>
#include <QPointF>
#include <QValueAxis>
#include <span>
#include <utility>

namespace quenlox::app {

/// The points of `points` to draw on `columns` pixel columns, in their order; all of them
/// when there are few.
QList<QPointF> DrawnPoints(const QList<QPointF>& points, int columns);
/// The same for the points (x[i], y[i]); `x` and `y` have the same length.
QList<QPointF> DrawnPoints(std::span<const double> x, std::span<const double> y, int columns);

/// Adds to `chart` a value axis below and one on the left, both labelled "%g"; returns
/// them (x, y).
std::pair<QValueAxis*, QValueAxis*> AddValueAxes(QChart* chart);

}  // namespace quenlox::app
