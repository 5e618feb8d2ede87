#pragma once
// The code table of the last sweep as one Qt model for the results grid. Cells are made on demand
// from the core's results view, so 100 000 rows cost nothing until they are scrolled into view.

#include <QAbstractTableModel>

namespace quenlox {
class TResultsView;
}

namespace quenlox::app {

class TResultsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    /// `view` is not owned and must outlive the model.
    TResultsModel(const quenlox::TResultsView& view, QObject* parent);

    /// Shows the view anew after a sweep replaced it.
    void Reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// Display: the grid's cell text; tool tip: the column's title.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QString Title(int column) const;

    const quenlox::TResultsView& FView;
};

}  // namespace quenlox::app
