/*
 * Draws a logarithmic axis's labels, title and grid on a second, linear category axis, while the
 * log axis keeps its scale. Each range change of the log axis rebuilds the labels through Relabel.
 * After Remove, Relabel does nothing, though the range signal stays connected.
 */
#include "LogAxisLabels.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLogValueAxis>
#include <cmath>

#include "util/LogAxisTicks.h"

namespace quenlox::app {

TLogAxisLabels::TLogAxisLabels(QChart* chart, QLogValueAxis* axis)
    : QObject(axis), FChart(chart), FLabels(new QCategoryAxis) {
    FLabels->setObjectName(axis->objectName() + QStringLiteral("Labels"));
    FLabels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    FLabels->setTitleText(axis->titleText());
    axis->setLabelsVisible(false);
    axis->setTitleVisible(false);
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
    axis->setLineVisible(false);
    axis->setMinorTickCount(0);
    chart->addAxis(FLabels, axis->alignment());
    connect(axis, &QLogValueAxis::rangeChanged, this, &TLogAxisLabels::Relabel);
    connect(axis, &QAbstractAxis::titleTextChanged, FLabels, &QAbstractAxis::setTitleText);
    // The signal reports later changes only, so the present range is labelled here.
    Relabel(axis->min(), axis->max());
}

void TLogAxisLabels::Remove() {
    if (FLabels == nullptr)
        return;
    FChart->removeAxis(FLabels);
    delete FLabels;
    FLabels = nullptr;
}

void TLogAxisLabels::RemoveFrom(QObject* axis) {
    if (axis == nullptr)
        return;
    if (auto* labels = axis->findChild<TLogAxisLabels*>(QString(), Qt::FindDirectChildrenOnly))
        labels->Remove();
}

void TLogAxisLabels::Relabel(qreal low, qreal high) {
    if (FLabels == nullptr)
        return;
    for (const QString& label : FLabels->categoriesLabels()) FLabels->remove(label);
    // Written as negations so that NaN limits are refused too; log10 needs positive values.
    if (!(low > 0) || !(high > low))
        return;
    // Positions are exponents: a range of 10 to 1000 becomes 1 to 3, and a tick at 200 sits near
    // 2.301.
    FLabels->setStartValue(std::log10(low));
    FLabels->setRange(std::log10(low), std::log10(high));
    for (const double tick : quenlox::LogAxisTicks(low, high))
        FLabels->append(QString::number(tick, 'g', 6), std::log10(tick));
}

}  // namespace quenlox::app
