/*
 * Builds a grid of radio buttons whose button group ids equal the item indexes, so selection and
 * signals need no translation.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace quenlox::app {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                         int columns)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setVerticalSpacing(2);
    layout->setHorizontalSpacing(8);
    // Rounds up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, and item 3 lands in row 0 of
    // column 1.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items.at(i), this);
        FGroup->addButton(item, i);
        layout->addWidget(item, i % rows, i / rows);
        FItems.append(item);
    }
    if (!FItems.isEmpty())
        FItems.first()->setChecked(true);
    connect(FGroup, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

int TRadioGroup::ItemIndex() const {
    // Gives -1 when the group has no items.
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < FItems.size())
        FItems.at(index)->setChecked(true);
}

}  // namespace quenlox::app
