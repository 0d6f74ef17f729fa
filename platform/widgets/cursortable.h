// The screen's cursor table: custom cursors kept under a number from start-up to exit.
#pragma once

#include <map>
#include <optional>
#include <QCursor>

class CursorTable
{
public:
    // The one table of the program.
    [[nodiscard]] static CursorTable &screen();

    // Drops any cursor held at `index`, then holds `cursor` there when there is one, so that a
    // failed load leaves the index empty.
    void set(int index, std::optional<QCursor> cursor);
    // Destroys the cursor held at `index`, if any.
    void remove(int index);
    [[nodiscard]] std::optional<QCursor> cursor(int index) const;

    // A cursor from a picture file (a resource path works); nothing when it cannot be read.
    // Needs the QGuiApplication.
    [[nodiscard]] static std::optional<QCursor> load(const QString &file, QPoint hotSpot);

private:
    std::map<int, QCursor> m_cursors;
};
