#pragma once
// The results grid: read-only, the column titles as header, no row header, a selection
// that does not stand out, and the column widths of a third and two thirds of the grid,
// each at least as wide as its texts.

#include <QTableView>

namespace quenlox::app {

class TResultsModel;

class TResultsGridView : public QTableView {
    Q_OBJECT
  public:
    TResultsGridView(TResultsModel* model, QWidget* parent);

    /// Column 0: width / 3, column 1: the rest less the scroll bar's width and 10; each at
    /// least ColumnTextWidth.
    void SetupResultsGrid();
    /// The width that shows every text of the column and its title.
    int ColumnTextWidth(int column) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace quenlox::app
