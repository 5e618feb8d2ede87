#include "OpenEdits.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QWidget>

namespace quenlox::app {

void CommitOpenEdits(QWidget* root) {
    if (root == nullptr)
        return;
    for (QAbstractItemView* view : root->window()->findChildren<QAbstractItemView*>()) {
        const QModelIndex current = view->currentIndex();
        QWidget* editor = current.isValid() ? view->indexWidget(current) : nullptr;
        QAbstractItemDelegate* delegate =
            current.isValid() ? view->itemDelegateForIndex(current) : nullptr;
        if (editor == nullptr || delegate == nullptr)
            continue;
        // The view takes the editor's text and closes it, as when the editor loses focus.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

}  // namespace quenlox::app
