#pragma once
// The core's string grids on screen. The model shows a quenlox::TStringGrid: its row 0 as
// the column titles, rows 1.. as table rows; edits are written back into the core grid.
// The view adds the grid keys (Insert, Delete, Down arrow on the last row) and marks the
// selection only while it has the focus.

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <functional>

#include "io/StringGrid.h"

namespace quenlox::app {

class TStringGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    /// The grid is not owned and must outlive the model. `fixedColumns` leading columns
    /// are shown like titles and cannot be edited.
    TStringGridModel(quenlox::TStringGrid& grid, int fixedColumns, QObject* parent);

    /// Cell hints by column; an empty hint leaves the grid's own hint.
    void SetColumnHints(const QStringList& hints) { FColumnHints = hints; }
    /// A read-only column after the grid's own, not part of the core grid: `cell` gives
    /// the text of each core row (1..). A second call replaces the first.
    void SetExtraColumn(const QString& title, std::function<QString(int row)> cell);
    /// Shows the core grid anew after the core changed it.
    void Reload();

    /// Row operations in view rows (core row - 1).
    void InsertRowAbove(int row);
    void DeleteRow(int row);
    void AppendRow();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    /// The user changed the text of a cell.
    void CellEdited(int column, int row);
    /// The user inserted or deleted a row.
    void RowsEdited();

  private:
    bool IsExtraColumn(int column) const { return FExtraCell && column == FGrid.ColumnCount(); }

    quenlox::TStringGrid& FGrid;
    int FFixedColumns;
    QStringList FColumnHints;
    QString FExtraTitle;
    std::function<QString(int row)> FExtraCell;
};

/// Which grid keys the view handles.
struct TGridKeys {
    bool insertDeleteRows = false;  ///< Insert adds a row above, Delete removes the current row
    bool appendOnDown = false;      ///< Down arrow on the last row appends a row
};

class TStringGridView : public QTableView {
    Q_OBJECT
  public:
    TStringGridView(TStringGridModel* model, TGridKeys keys, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void SetSelectionColour(const QColor& colour);

    TStringGridModel* FModel;
    TGridKeys FKeys;
};

}  // namespace quenlox::app
