/*
 * Keeps custom cursors in one program-wide table, an ordered map from an integer index to a
 * cursor; load builds a cursor from a picture file, which set then stores.
 */
#include "cursortable.h"

#include <QPixmap>

CursorTable &CursorTable::screen()
{
    static CursorTable table;
    return table;
}

void CursorTable::set(int index, std::optional<QCursor> cursor)
{
    // Erasing first is needed because emplace leaves an existing entry at that index untouched,
    // which would keep the old cursor.
    remove(index);
    if (cursor)
        m_cursors.emplace(index, std::move(*cursor));
}

void CursorTable::remove(int index)
{
    m_cursors.erase(index);
}

std::optional<QCursor> CursorTable::cursor(int index) const
{
    const auto found = m_cursors.find(index);
    if (found == m_cursors.end())
        return std::nullopt;
    return found->second;
}

std::optional<QCursor> CursorTable::load(const QString &file, QPoint hotSpot)
{
    const QPixmap picture(file);
    if (picture.isNull())
        return std::nullopt;
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}
