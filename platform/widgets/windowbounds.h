// A top-level window's position and size as the program reads and sets them: left and top are the
// outer top-left corner of the window's frame, width and height its outer size, frame and title
// bar included.
//
// The frame is the window manager's; it is known only once the window is shown (and never without
// a window manager). An outer size set before then is kept until the frame is known, and the
// window's inner size is then made to fit it, unless the user or the window manager has sized the
// window meanwhile.
//
// Every window is at least kMinimumSize: a smaller or negative size is raised to it. Positions and
// sizes are taken as 64-bit values and held where the window's rectangle, and any frame around it,
// fit in an int, so that no arithmetic on them can overflow: a window's edges stay QWIDGETSIZE_MAX
// (the largest size of a window) away from the int limits.
#pragma once

#include <QMargins>
#include <QSize>
#include <QtGlobal>

class QWidget;

class WindowBounds
{
public:
    // The smallest outer size of a window with a title bar.
    static constexpr QSize kMinimumSize{136, 39};

    explicit WindowBounds(QWidget *window) : m_window(window) {}

    [[nodiscard]] int left() const;
    [[nodiscard]] int top() const;
    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;
    // The frame around the window's inner area; none while the window has no frame (yet).
    [[nodiscard]] QMargins frame() const;

    // Each sets its own value only: the other coordinate and the size, or the position and the
    // other dimension, stay as they are.
    void setLeft(qint64 left);
    void setTop(qint64 top);
    void setWidth(qint64 width);
    void setHeight(qint64 height);

private:
    QWidget *m_window;
};
