#include "windowbounds.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace {

// Room kept on either side of a window's rectangle within the int range, for a frame that may come
// around it once it is shown: as much as the largest window Qt makes.
constexpr qint64 kFrameRoom = QWIDGETSIZE_MAX;
constexpr qint64 kLowestStart = qint64(std::numeric_limits<int>::min()) + kFrameRoom;
constexpr qint64 kHighestEnd = qint64(std::numeric_limits<int>::max()) - kFrameRoom;

// The position a window of this length can take: one that leaves room for its frame.
int boundedStart(qint64 wanted, int length)
{
    return int(std::clamp(wanted, kLowestStart, kHighestEnd - length));
}

// The outer length a window can take from its start: at least the minimum, at most what Qt gives a
// widget and what still leaves room for its frame.
int boundedLength(qint64 wanted, int minimum, int start)
{
    const qint64 largest = std::max<qint64>(std::min<qint64>(QWIDGETSIZE_MAX, kHighestEnd - start), minimum);
    return int(std::clamp<qint64>(wanted, minimum, largest));
}

// The inner length that gives the outer one around a frame this thick; a window is never empty.
int innerLength(int outer, int frame)
{
    return std::max(1, outer - frame);
}

// What is kept until the frame is known: the outer length, while the window has no frame.
std::optional<int> untilFramed(int outer, const QMargins &frame)
{
    return frame.isNull() ? std::optional<int>(outer) : std::nullopt;
}

// Holds the outer size set before the window had its frame, and fits the window's inner size to
// it once the frame is known.
class OuterSizeKeeper : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] static OuterSizeKeeper *of(QWidget *window)
    {
        for (QObject *child : window->children()) {
            if (auto *keeper = qobject_cast<OuterSizeKeeper *>(child))
                return keeper;
        }
        return new OuterSizeKeeper(window);
    }

    void keepWidth(std::optional<int> outer)
    {
        m_width = outer;
        m_innerSize = m_window->size();
    }
    void keepHeight(std::optional<int> outer)
    {
        m_height = outer;
        m_innerSize = m_window->size();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                    event->type() == QEvent::Show))
            fitToFrame();
        return false;
    }

private:
    explicit OuterSizeKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    void fitToFrame()
    {
        if (!m_width && !m_height)
            return;
        // Sized since by the user or the window manager: that size is the window's now.
        if (m_window->size() != m_innerSize) {
            m_width.reset();
            m_height.reset();
            return;
        }
        WindowBounds bounds(m_window);
        if (bounds.frame().isNull())
            return;
        const std::optional<int> width = std::exchange(m_width, std::nullopt);
        const std::optional<int> height = std::exchange(m_height, std::nullopt);
        if (width)
            bounds.setWidth(*width);
        if (height)
            bounds.setHeight(*height);
    }

    QWidget *m_window;
    std::optional<int> m_width;
    std::optional<int> m_height;
    QSize m_innerSize; // the inner size that the kept outer size gave before the frame was known
};

} // namespace

int WindowBounds::left() const
{
    return m_window->frameGeometry().x();
}

int WindowBounds::top() const
{
    return m_window->frameGeometry().y();
}

int WindowBounds::width() const
{
    return m_window->frameGeometry().width();
}

int WindowBounds::height() const
{
    return m_window->frameGeometry().height();
}

QMargins WindowBounds::frame() const
{
    const QRect outer = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

void WindowBounds::setLeft(qint64 left)
{
    m_window->move(boundedStart(left, width()), top());
}

void WindowBounds::setTop(qint64 top)
{
    m_window->move(left(), boundedStart(top, height()));
}

void WindowBounds::setWidth(qint64 width)
{
    const QMargins frame = this->frame();
    const int outer = boundedLength(width, kMinimumSize.width(), left());
    m_window->resize(innerLength(outer, frame.left() + frame.right()), m_window->height());
    OuterSizeKeeper::of(m_window)->keepWidth(untilFramed(outer, frame));
}

void WindowBounds::setHeight(qint64 height)
{
    const QMargins frame = this->frame();
    const int outer = boundedLength(height, kMinimumSize.height(), top());
    m_window->resize(m_window->width(), innerLength(outer, frame.top() + frame.bottom()));
    OuterSizeKeeper::of(m_window)->keepHeight(untilFramed(outer, frame));
}

#include "windowbounds.moc"
