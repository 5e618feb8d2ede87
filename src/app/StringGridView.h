#pragma once
// The core's string grids on screen. The model shows a quenlox::TStringGrid: its row 0 as
// the column titles, rows 1.. as table rows; edits are written back into the core grid.
// The view adds the grid keys (Insert, Delete, Down arrow on the last row) and marks the
// selection only while it has the focus.

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QKeyEvent>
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
    /// Column titles to show in place of the grid's row 0 (which files keep as it is).
    void SetShownTitles(const QStringList& titles) { FShownTitles = titles; }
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
    QStringList FShownTitles;
    QString FExtraTitle;
    std::function<QString(int row)> FExtraCell;
};

/// The cell after (before) `from` that takes edits, row by row; invalid past the last
/// (before the first).
QModelIndex NextEditableCell(const QAbstractItemModel& model, const QModelIndex& from,
                             bool forward);

/// An item view that never holds the keyboard: Tab and Shift+Tab (also with Ctrl) move the
/// focus on to the next control, while in an open cell editor Tab and Shift+Tab commit the
/// cell and open the next (previous) one that takes edits, read-only columns skipped, and
/// leave the view after the last (first). The view's own tab key navigation must be off.
template <typename View>
class TTabLeavingView : public View {
  public:
    using View::View;

  protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        const bool next = hint == QAbstractItemDelegate::EditNextItem;
        if (!next && hint != QAbstractItemDelegate::EditPreviousItem) {
            View::closeEditor(editor, hint);
            return;
        }
        const QModelIndex target = NextEditableCell(*this->model(), this->currentIndex(), next);
        View::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (target.isValid()) {
            this->setCurrentIndex(target);
            this->edit(target);
        } else {
            this->focusNextPrevChild(next);
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        if (tab && (event->modifiers() & Qt::ControlModifier)) {
            const bool back =
                event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
            this->focusNextPrevChild(!back);
            return;
        }
        View::keyPressEvent(event);
    }
};

/// Which grid keys the view handles.
struct TGridKeys {
    bool insertDeleteRows = false;  ///< Insert adds a row above, Delete removes the current row
    bool appendOnDown = false;      ///< Down arrow on the last row appends a row
};

class TStringGridView : public TTabLeavingView<QTableView> {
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
