/*
 * Lays out a single-column list whose rows share one height, so a row's place is its number times
 * that height and no per-row walk is needed. measureRowHeight takes that height from the first row
 * at each layout and on font or style changes. The width of the widest row is measured lazily, at
 * the first paint after invalidateContentWidth. updateGeometries sizes both scroll bars from these
 * two values, and switches the vertical bar to whole-row steps when the total height passes the
 * int range. topPixel turns the bar's value back into pixels, and geometry, hit tests, selection
 * and painting all derive from it and the row height.
 */
#include "uniformlistview.h"

#include <algorithm>
#include <climits>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

namespace {
// Far enough out of any viewport, and safe to add a row's height to.
constexpr qint64 kFarAway = INT_MAX / 4;

// Keeps a 64-bit pixel position within ±INT_MAX/4, so rows far off screen still give an int
// rectangle and adding a row's height to it can't overflow.
int clampedToInt(qint64 value)
{
    return int(std::clamp(value, -kFarAway, kFarAway));
}
} // namespace

UniformListView::UniformListView(QWidget *parent) : QListView(parent)
{
    // Tells QListView that every item has the first item's size, the assumption that all of the
    // geometry below is built on.
    setUniformItemSizes(true);
}

void UniformListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    if (!model)
        return;
    // Any change in the number or order of rows may change the widest row, so each of these marks
    // the width to be measured again at the next paint.
    const auto rowsChanged = [this] { invalidateContentWidth(); };
    connect(model, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // An empty role list means anything may have changed; only text and font affect a
                // row's width, so changes to other roles skip the new measurement.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::FontRole))
                    invalidateContentWidth();
            });
    // The rows of the new model have not been measured yet.
    invalidateContentWidth();
}

int UniformListView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

void UniformListView::invalidateContentWidth()
{
    m_contentWidthKnown = false;
    viewport()->update();
}

int UniformListView::measureContentWidth()
{
    // With no rows or no delegate the content is zero wide, and rowRect then falls back to the
    // viewport's width.
    if (rowCount() == 0 || !itemDelegate())
        return 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Only row 0 is asked, so the result is that row's size hint; a subclass can override this
    // method to find the real widest row.
    return itemDelegate()->sizeHint(option, model()->index(0, 0, rootIndex())).width();
}

void UniformListView::measureRowHeight()
{
    // Falls back to the font's line height when there is no row or no delegate to ask.
    int height = fontMetrics().height();
    if (rowCount() > 0 && itemDelegate()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        height = itemDelegate()->sizeHint(option, model()->index(0, 0, rootIndex())).height();
    }
    // Never 0: rowAtY, rowsPerPage, setSelection and paintEvent divide by it, and so does scrollTo
    // when a scroll step is one row.
    m_rowHeight = std::max(1, height);
}

void UniformListView::doItemsLayout()
{
    // Nothing to walk: the rows' places follow from their numbers and the one height.
    measureRowHeight();
    // The base call skips QListView's per-row layout pass and goes straight on to the geometry
    // update, which uses the new height.
    QAbstractItemView::doItemsLayout();
}

void UniformListView::changeEvent(QEvent *event)
{
    // A new font or style can change both the row height and the width of the rows, and with them
    // the scroll ranges, before the base class handles the event.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measureRowHeight();
        invalidateContentWidth();
        updateGeometries();
    }
    QListView::changeEvent(event);
}

qint64 UniformListView::topPixel() const
{
    // In row mode the bar counts rows, not pixels: a value of 1000 with 20-pixel rows is pixel
    // 20000.
    return qint64(verticalScrollBar()->value()) * m_pixelsPerStep;
}

int UniformListView::verticalOffset() const
{
    // Clamped because the 64-bit position can pass the int range when each step is a row.
    return clampedToInt(topPixel());
}

int UniformListView::horizontalOffset() const
{
    const QScrollBar *bar = horizontalScrollBar();
    // In a right-to-left layout the bar runs mirrored, so the offset is counted from the maximum:
    // with a range of 0 to 300 and a value of 100 the offset is 200.
    return isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

int UniformListView::rowAtY(int y) const
{
    // y is relative to the viewport, so adding the top gives a pixel in the content; a pixel above
    // the first row or past the last gives -1.
    const qint64 pixel = topPixel() + y;
    if (pixel < 0)
        return -1;
    // With 20-pixel rows, content pixel 45 falls in row 2.
    const qint64 row = pixel / m_rowHeight;
    return row < rowCount() ? int(row) : -1;
}

QRect UniformListView::rowRect(int row) const
{
    // The row's top in content pixels minus the view's top: row 5 with 20-pixel rows and the view
    // at pixel 60 sits at y 40.
    const qint64 top = qint64(row) * m_rowHeight - topPixel();
    // Rows are as wide as the widest, and at least as the viewport, as a list box's are.
    const int width = std::max(m_contentWidthKnown ? m_contentWidth : 0, viewport()->width());
    // Shifted left by the horizontal offset, so the row moves sideways with the horizontal bar.
    return QRect(-horizontalOffset(), clampedToInt(top), width, m_rowHeight);
}

int UniformListView::rowsPerPage() const
{
    // At least 1, so paging still moves in a viewport shorter than one row.
    return std::max(1, viewport()->height() / m_rowHeight);
}

QRect UniformListView::visualRect(const QModelIndex &index) const
{
    // Only rows of this model, directly under the root and in the shown column, have a rectangle;
    // every other index gets an empty one.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != modelColumn())
        return QRect();
    return rowRect(index.row());
}

QModelIndex UniformListView::indexAt(const QPoint &point) const
{
    const int row = rowAtY(point.y());
    return row < 0 ? QModelIndex() : model()->index(row, modelColumn(), rootIndex());
}

void UniformListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    // Works in content pixels; the target is turned into scroll bar steps at the end.
    const qint64 top = qint64(index.row()) * m_rowHeight;
    const qint64 page = viewport()->height();
    const qint64 current = topPixel();
    qint64 target = current;
    bool roundUp = false;
    switch (hint) {
    case EnsureVisible:
        // EnsureVisible scrolls only when the row is cut off: a row above the view goes to the
        // top, a row below it goes to the bottom edge.
        if (top < current) {
            target = top;
        } else if (top + m_rowHeight > current + page) {
            target = top + m_rowHeight - page;
            // Targets aligned to the bottom round up to whole steps, so in row mode the row's
            // lower edge is not left below the view.
            roundUp = true;
        }
        break;
    case PositionAtTop:
        target = top;
        break;
    case PositionAtBottom:
        target = top + m_rowHeight - page;
        roundUp = true;
        break;
    case PositionAtCenter:
        // Puts the row's centre at the page's centre: row 10 with 20-pixel rows in a 100-pixel
        // page gives 200 + 10 - 50 = 160.
        target = top + m_rowHeight / 2 - page / 2;
        break;
    }
    // A row near the top can't scroll above 0, and the bar's maximum caps the far end below.
    target = std::max<qint64>(target, 0);
    const qint64 steps =
        roundUp ? (target + m_pixelsPerStep - 1) / m_pixelsPerStep : target / m_pixelsPerStep;
    verticalScrollBar()->setValue(int(std::min<qint64>(steps, verticalScrollBar()->maximum())));
}

QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    // With no current row, any move lands on the first row.
    if (!current.isValid())
        return model()->index(0, modelColumn(), rootIndex());
    const int row = current.row();
    // Paging moves one row fewer than fit on a page, and at least one: a 100-pixel view of
    // 20-pixel rows pages by 4.
    const int page = std::max(1, rowsPerPage() - 1);
    int next = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        next = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        next = row + 1;
        break;
    case MovePageUp:
        next = std::max(0, row - page);
        break;
    case MovePageDown:
        // Widened to 64 bits so that row plus page can't overflow near INT_MAX rows.
        next = int(std::min<qint64>(rows - 1, qint64(row) + page));
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break; // one column: nothing to the side
    }
    // A move past either end keeps the current row; the page, home and end moves are already
    // clamped.
    if (next < 0 || next >= rows)
        return current;
    return model()->index(next, modelColumn(), rootIndex());
}

void UniformListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    const QRect area = rect.normalized();
    // The selection is worked out in content pixels and clamped to the rows that exist.
    const qint64 total = qint64(rowCount()) * m_rowHeight;
    const qint64 from = std::max<qint64>(topPixel() + area.top(), 0);
    // total - 1 is the last pixel of the last row, so a rectangle lying wholly below the rows
    // leaves from greater than to.
    const qint64 to = std::min(topPixel() + area.bottom(), total - 1);
    if (from <= to) {
        // A press selects the one row under it; an area, every row it touches.
        const int first = int(from / m_rowHeight), last = int(to / m_rowHeight);
        const QModelIndex top = model()->index(area.height() <= 1 ? last : first, modelColumn(), rootIndex());
        const QModelIndex bottom = model()->index(last, modelColumn(), rootIndex());
        // The range is selected only when its first row is enabled; otherwise the command runs
        // with an empty selection, which still clears under ClearAndSelect.
        if (model()->flags(top) & Qt::ItemIsEnabled)
            selection.select(top, bottom);
    }
    selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect visible = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        // A range under another parent, or one that doesn't cover the shown column, has nothing on
        // screen.
        if (range.parent() != rootIndex() || range.left() > modelColumn() || range.right() < modelColumn())
            continue;
        const QRect top = rowRect(range.top());
        const QRect bottom = rowRect(range.bottom());
        // One rectangle runs from the first row's top to the last row's bottom, cut to the
        // viewport with one spare pixel above and below.
        region += QRect(top.topLeft(), bottom.bottomRight()).intersected(visible.adjusted(0, -1, 0, 1));
    }
    return region;
}

void UniformListView::updateGeometries()
{
    const int rows = rowCount();
    const QSize page = viewport()->size();
    const qint64 total = qint64(rows) * m_rowHeight;
    QScrollBar *vertical = verticalScrollBar();
    // Pixel steps while the whole list fits in an int; beyond that each step is one row, as for
    // 200 million rows of 20 pixels.
    if (total <= INT_MAX) {
        m_pixelsPerStep = 1;
        // The range ends where the last row's bottom meets the viewport's bottom.
        vertical->setRange(0, int(std::max<qint64>(0, total - page.height())));
        vertical->setPageStep(std::max(1, page.height()));
        vertical->setSingleStep(m_rowHeight);
    } else {
        m_pixelsPerStep = m_rowHeight;
        // In row mode the last position shows the final page of rows.
        vertical->setRange(0, std::max(0, rows - rowsPerPage()));
        vertical->setPageStep(rowsPerPage());
        vertical->setSingleStep(1);
    }
    QScrollBar *horizontal = horizontalScrollBar();
    // Until it is measured the width counts as 0, so no horizontal scrolling is offered.
    const int width = m_contentWidthKnown ? m_contentWidth : 0;
    horizontal->setRange(0, std::max(0, width - page.width()));
    horizontal->setPageStep(std::max(1, page.width()));
    horizontal->setSingleStep(m_rowHeight);
    // Not QListView's, which would lay its rows out one by one.
    QAbstractItemView::updateGeometries();
}

void UniformListView::scrollContentsBy(int dx, int dy)
{
    const qint64 pixels = qint64(dy) * m_pixelsPerStep;
    // dy comes in bar steps; once turned into pixels, a jump taller than the viewport only
    // repaints, because scrolling the old pixels would keep nothing still visible.
    if (pixels > viewport()->height() || -pixels > viewport()->height())
        viewport()->update();
    else
        QAbstractItemView::scrollContentsBy(dx, int(pixels));
}

void UniformListView::paintEvent(QPaintEvent *event)
{
    if (!m_contentWidthKnown) {
        // Measured here, once the window shows, rather than whenever the rows are set.
        m_contentWidth = measureContentWidth();
        // The new width changes the horizontal range and the width of every row rectangle.
        m_contentWidthKnown = true;
        updateGeometries();
    }
    const int rows = rowCount();
    QAbstractItemDelegate *delegate = itemDelegate();
    if (rows == 0 || !delegate)
        return;
    const QRect area = event->rect();
    // Only the rows that meet the exposed rectangle are drawn: with 20-pixel rows, content pixels
    // 30 to 75 paint rows 1 to 3.
    const qint64 firstPixel = std::max<qint64>(0, topPixel() + area.top());
    const qint64 lastPixel = topPixel() + area.bottom();
    // first can reach rows, which leaves the loop empty when the rectangle lies below the last
    // row.
    const int first = int(std::min<qint64>(firstPixel / m_rowHeight, rows));
    const int last = int(std::min<qint64>(lastPixel / m_rowHeight, rows - 1));

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The view's base state is copied back into the option for every row, so one row's flags don't
    // carry over to the next.
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    // The focus can sit on the view or on its viewport, and the focus frame also needs a valid
    // current row.
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel *selections = selectionModel();
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    // The hovered row is taken from where the cursor is now, not from the paint event.
    const int hovered = viewport()->underMouse() ? rowAtY(cursor.y()) : -1;

    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        option.rect = rowRect(row);
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        // In an enabled view each row's own flag decides whether it looks enabled; in a disabled
        // view every row keeps the disabled state.
        if (enabled) {
            const bool itemEnabled = model()->flags(index) & Qt::ItemIsEnabled;
            option.state.setFlag(QStyle::State_Enabled, itemEnabled);
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && index == current) {
            option.state |= QStyle::State_HasFocus;
            // this->state() is the view's editing state, not the option's.
            if (this->state() == EditingState)
                option.state |= QStyle::State_Editing;
        }
        option.state.setFlag(QStyle::State_MouseOver, row == hovered);
        delegate->paint(&painter, option, index);
    }
}
