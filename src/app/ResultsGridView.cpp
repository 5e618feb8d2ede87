/*
 * Sets a table view up for display and splits its width between columns 0 and 1, once at
 * construction and again after each resize.
 */
#include "ResultsGridView.h"

#include <QHeaderView>
#include <QScrollBar>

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
    // The row height follows the font: 4 pixels are added to the text height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = palette();
    // Selected cells take the ordinary base and text colours, so the selection is invisible.
    colours.setColor(QPalette::Highlight, colours.color(QPalette::Base));
    colours.setColor(QPalette::HighlightedText, colours.color(QPalette::Text));
    setPalette(colours);
    SetupResultsGrid();
}

void TResultsGridView::SetupResultsGrid() {
    const int third = width() / 3;
    setColumnWidth(0, third);
    // At width 300 with a 17-pixel bar: 200 - 17 - 10 = 173; a very narrow grid gives 0, not a
    // negative width.
    setColumnWidth(1, qMax(0, 2 * third - verticalScrollBar()->sizeHint().width() - 10));
}

void TResultsGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    SetupResultsGrid();
}

}  // namespace quenlox::app
