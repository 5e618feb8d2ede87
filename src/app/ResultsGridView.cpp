/*
 * Keeps a two-column table fitted to the grid's width. The constructor attaches the model before
 * it sizes the columns, because the least widths are measured from the model's own texts. Later
 * resizes run the same sizing again, after the base class has laid out the view.
 */
#include "ResultsGridView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "ResultsModel.h"

namespace quenlox::app {

TResultsGridView::TResultsGridView(TResultsModel* model, QWidget* parent) : QTableView(parent) {
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed row heights keep 100 000 rows as cheap as 10.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, colours.color(QPalette::Base));
    colours.setColor(QPalette::HighlightedText, colours.color(QPalette::Text));
    setPalette(colours);
    SetupResultsGrid();
}

int TResultsGridView::ColumnTextWidth(int column) const {
    // The texts of a column have one width but for the sign and the integer digits, which
    // the ends of the sweep and the title hold at their widest.
    const QAbstractItemModel* rows = model();
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    int widest = horizontalHeader()->fontMetrics().horizontalAdvance(
                     rows->headerData(column, Qt::Horizontal).toString()) +
                 padding;
    // An empty model gives rows 0 and -1: -1 is skipped, and row 0 has no valid index, so its text
    // is empty and the title decides. With one row both ends are row 0.
    for (int row : {0, rows->rowCount() - 1})
        if (row >= 0)
            widest = std::max(widest, fontMetrics().horizontalAdvance(
                                          rows->index(row, column).data().toString()) +
                                          padding);
    return widest;
}

void TResultsGridView::SetupResultsGrid() {
    const int third = width() / 3;
    const int first = std::max(third, ColumnTextWidth(0));
    // At a width of 300 with a 17 pixel scroll bar the columns get 100 and 300 - 100 - 17 - 10 =
    // 173, unless their texts need more.
    setColumnWidth(0, first);
    setColumnWidth(1, std::max({ColumnTextWidth(1),
                                width() - first - verticalScrollBar()->sizeHint().width() - 10}));
}

void TResultsGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    SetupResultsGrid();
}

}  // namespace quenlox::app
