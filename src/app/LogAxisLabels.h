#pragma once
// Qt Charts' logarithmic axis labels only the powers of its base. This puts a label axis
// beside a chart's log axis: the log axis keeps mapping the series but shows neither
// labels nor grid, and the label axis shows each decade's 1, 2 and 5 with grid lines,
// following the log axis's range.

#include <QObject>

class QCategoryAxis;
class QChart;
class QLogValueAxis;

namespace quenlox::app {

class TLogAxisLabels : public QObject {
    Q_OBJECT
  public:
    /// `axis` is in `chart` already; the axis owns this object, the chart the label axis.
    TLogAxisLabels(QChart* chart, QLogValueAxis* axis);

    /// Takes the label axis out of the chart and deletes it: call before the log axis is
    /// removed from a chart that lives on.
    void Remove();
    /// Remove() for the label axis of `axis`, if it has one.
    static void RemoveFrom(QObject* axis);

  private:
    void Relabel(qreal low, qreal high);

    QChart* FChart;
    QCategoryAxis* FLabels;
};

}  // namespace quenlox::app
