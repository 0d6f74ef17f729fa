// The part of the primary screen that windows may use; tests put a size of their own in its place.
#pragma once

#include <functional>
#include <QSize>

class WorkArea
{
public:
    // Asked anew at every call. Without a screen nothing limits a window, so the size is then
    // as large as a window can be.
    [[nodiscard]] static QSize size();
    // Replaces the screen's work area; an empty function brings the screen's back.
    static void setSource(std::function<QSize()> source);
};
