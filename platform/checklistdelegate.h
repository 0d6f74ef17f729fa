// Draws the check list's rows and gives them one size: as wide as the widest entry, so that the
// list shows a horizontal scroll bar as soon as an entry is wider than the list.
#pragma once

#include <QStyledItemDelegate>

class CheckListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // With uniform item sizes the view asks for one row's size only. Measuring every entry of a
    // long list would take seconds, so the answer is the widest of that row and of the entries
    // with the most code units: exact unless a shorter entry is drawn wider (narrow against wide
    // letters), which leaves that entry's end clipped.
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
