// Draws the check list's rows, and measures the widest of them: the list shows a horizontal
// scroll bar as soon as an entry is wider than the list.
#pragma once

#include <QStyledItemDelegate>

class CheckListModel;

class CheckListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The width of the widest row as this delegate sizes it, over every entry. The text of each
    // entry is summed from the advances of its characters, in parallel; the rows that could be the
    // widest by that sum are then measured as drawn, widest first, until no other can be wider.
    // Where the characters' advances do not simply add up (marks, tabs, complex scripts), the
    // entry is measured as drawn; past a few thousand such entries, the others are bounded from
    // above, so the scroll bar may reach a little further than the widest, never less far.
    [[nodiscard]] int widestRowWidth(const QStyleOptionViewItem &option, const CheckListModel &model) const;
};
