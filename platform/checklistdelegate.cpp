/*
 * Sizes check-list rows by the largest width and height among the asked row and the rows the model
 * reports as longest.
 */
#include "checklistdelegate.h"

#include "checklistmodel.h"

QSize CheckListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Any other model gives the asked row's own size.
    if (const auto *model = qobject_cast<const CheckListModel *>(index.model())) {
        for (int row : model->longestRows())
            size = size.expandedTo(QStyledItemDelegate::sizeHint(option, index.siblingAtRow(row)));
    }
    return size;
}
