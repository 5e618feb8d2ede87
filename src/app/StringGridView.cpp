/*
 * Lets a table widget edit a core string grid in place: the model holds no cell text of its own,
 * but reads and writes the grid by reference. View row n stands for core row n + 1, because core
 * row 0 holds titles, and nearly every method makes this shift. Keys caught by the view become row
 * operations on the model, which wraps each grid change in Qt's begin and end calls so that
 * attached views stay in step. Edits are then announced by signals.
 */
#include "StringGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <utility>

#include "CoreText.h"

namespace quenlox::app {

namespace {

const QColor kFocusedSelection(182, 202, 234);

}  // namespace

TStringGridModel::TStringGridModel(quenlox::TStringGrid& grid, int fixedColumns, QObject* parent)
    : QAbstractTableModel(parent), FGrid(grid), FFixedColumns(fixedColumns) {}

// A full reset is needed because the column count changes when a cell function is first set. An
// empty function takes the column away again.
void TStringGridModel::SetExtraColumn(const QString& title, std::function<QString(int row)> cell) {
    beginResetModel();
    FExtraTitle = title;
    FExtraCell = std::move(cell);
    endResetModel();
}

// The empty reset pair makes attached views read everything again. They also drop their current
// cell and selection, so a caller that needs those must restore them.
void TStringGridModel::Reload() {
    beginResetModel();
    endResetModel();
}

// Inserting at view row 0 goes to core row 1, so the titles stay on top.
void TStringGridModel::InsertRowAbove(int row) {
    beginInsertRows({}, row, row);
    FGrid.InsertRow(row + 1);
    endInsertRows();
    emit RowsEdited();
}

void TStringGridModel::DeleteRow(int row) {
    beginRemoveRows({}, row, row);
    FGrid.DeleteRow(row + 1);
    endRemoveRows();
    emit RowsEdited();
}

void TStringGridModel::AppendRow() {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    FGrid.SetRowCount(FGrid.RowCount() + 1);
    endInsertRows();
}

int TStringGridModel::rowCount(const QModelIndex& parent) const {
    // A core grid without even a title row gives 0 here, not -1.
    return parent.isValid() ? 0 : std::max(FGrid.RowCount() - 1, 0);
}

int TStringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FGrid.ColumnCount() + (FExtraCell ? 1 : 0);
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Must come before the grid is read: the extra column's index equals the grid's column
            // count, one past its last column.
            if (IsExtraColumn(index.column()))
                return FExtraCell(index.row() + 1);
            return FromCoreText(FGrid.Cell(index.column(), index.row() + 1));
        case Qt::ToolTipRole:
            if (index.column() < FColumnHints.size() && !FColumnHints.at(index.column()).isEmpty())
                return FColumnHints.at(index.column());
            return {};
        case Qt::BackgroundRole:
            if (index.column() < FFixedColumns || IsExtraColumn(index.column()))
                return QApplication::palette().button();
            return {};
        default:
            return {};
    }
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (IsExtraColumn(section))
            return FExtraTitle;
        // The shown titles may be fewer than the columns; the rest fall back to core row 0.
        if (section < FShownTitles.size())
            return FShownTitles.at(section);
        return FromCoreText(FGrid.Cell(section, 0));
    }
    return section + 1;
}

bool TStringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || IsExtraColumn(index.column()))
        return false;
    std::string text = ToCoreText(value.toString());
    // Closing an editor without a change counts as success but emits nothing, so listeners hear
    // only of real edits.
    if (text == FGrid.Cell(index.column(), index.row() + 1))
        return true;
    FGrid.SetCell(index.column(), index.row() + 1, std::move(text));
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // The signal carries the core row, unlike dataChanged, whose indexes use view rows.
    emit CellEdited(index.column(), index.row() + 1);
    return true;
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() < FFixedColumns || IsExtraColumn(index.column()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QModelIndex NextEditableCell(const QAbstractItemModel& model, const QModelIndex& from,
                             bool forward) {
    const int columns = model.columnCount();
    const int cells = model.rowCount() * columns;
    const int step = forward ? 1 : -1;
    // Cells are numbered row by row, so stepping wraps across row ends: with 3 columns, going
    // forward from row 1, column 2 starts at 1 * 3 + 2 + 1 = 6, which is row 2, column 0. An
    // invalid start or an empty model ends the loop at once.
    for (int cell = from.row() * columns + from.column() + step; cell >= 0 && cell < cells;
         cell += step) {
        const QModelIndex index = model.index(cell / columns, cell % columns);
        if (model.flags(index) & Qt::ItemIsEditable)
            return index;
    }
    return {};
}

TStringGridView::TStringGridView(TStringGridModel* model, TGridKeys keys, QWidget* parent)
    : TTabLeavingView<QTableView>(parent), FModel(model), FKeys(keys) {
    setModel(model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the grid like any other control; the arrow keys move between cells.
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setFixedHeight(22);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetSelectionColour(Qt::white);
}

void TStringGridView::keyPressEvent(QKeyEvent* event) {
    // Without a current cell the keys act on row 0, column 0, so Insert also works in an empty
    // grid.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (FKeys.insertDeleteRows && event->key() == Qt::Key_Insert &&
        event->modifiers() == Qt::NoModifier) {
        FModel->InsertRowAbove(std::min(row, FModel->rowCount()));
        // The insertion moves the current cell down with its old row; this brings it back to the
        // new blank one.
        setCurrentIndex(FModel->index(row, column));
        return;
    }
    if (FKeys.insertDeleteRows && event->key() == Qt::Key_Delete &&
        !(event->modifiers() & Qt::AltModifier) && FModel->rowCount() > 0) {
        FModel->DeleteRow(std::min(row, FModel->rowCount() - 1));
        // After the last of 4 rows is deleted, min(3, 2) selects row 2. When no row is left, the
        // index is invalid and there is no current cell.
        setCurrentIndex(FModel->index(std::min(row, FModel->rowCount() - 1), column));
        return;
    }
    // In an empty grid row is 0 and the last row is -1, so Down appends nothing.
    if (FKeys.appendOnDown && event->key() == Qt::Key_Down &&
        event->modifiers() == Qt::NoModifier && row == FModel->rowCount() - 1) {
        FModel->AppendRow();
        setCurrentIndex(FModel->index(row + 1, column));
        return;
    }
    TTabLeavingView<QTableView>::keyPressEvent(event);
}

void TStringGridView::focusInEvent(QFocusEvent* event) {
    SetSelectionColour(kFocusedSelection);
    QTableView::focusInEvent(event);
}

void TStringGridView::focusOutEvent(QFocusEvent* event) {
    // The cell editor is a child of the view: focus moving into it stays inside the grid.
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !isAncestorOf(focused))
        SetSelectionColour(Qt::white);
    QTableView::focusOutEvent(event);
}

void TStringGridView::SetSelectionColour(const QColor& colour) {
    QPalette colours = palette();
    // Setting both groups keeps the colour the same when the window is inactive. Highlighted text
    // takes the normal text colour, so it stays readable on the white used without focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, colour);
        colours.setColor(group, QPalette::HighlightedText, colours.color(group, QPalette::Text));
    }
    setPalette(colours);
}

}  // namespace quenlox::app
