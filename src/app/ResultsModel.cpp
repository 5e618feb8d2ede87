/*
 * Passes the core's results on to Qt without keeping a copy: counts, cells and titles are read
 * from the referenced view at each request. After a sweep Reload makes the attached views ask
 * again.
 */
#include "ResultsModel.h"

#include <QFontDatabase>

#include "CoreText.h"
#include "codegen/Results.h"

namespace quenlox::app {

namespace {

constexpr int kColumnCount = 2;

}  // namespace

TResultsModel::TResultsModel(const quenlox::TResultsView& view, QObject* parent)
    : QAbstractTableModel(parent), FView(view) {}

void TResultsModel::Reload() {
    // The empty reset is enough, as there is nothing cached here to refill; it makes attached
    // views drop their row count and texts.
    beginResetModel();
    endResetModel();
}

// A table's cells have no children, so a valid parent has 0 rows.
int TResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FView.RowCount();
}

int TResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString TResultsModel::Title(int column) const {
    if (column == 0)
        return FromCoreText(quenlox::ResultsShownTemperatureTitle(FView.Units()));
    // Row 0 of the results view holds the titles.
    return FromCoreText(FView.Cell(column, 0));
}

QVariant TResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
        case Qt::DisplayRole:
            // The title row shifts the data by one: model row 0 is row 1 of the results view.
            return FromCoreText(FView.DisplayCell(index.column(), index.row() + 1));
        case Qt::ToolTipRole:
            return Title(index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        default:
            return {};
    }
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return Title(section);
    return {};
}

}  // namespace quenlox::app
