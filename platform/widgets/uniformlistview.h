// A list view whose rows all have one height and are as wide as the widest of them: where a row
// lies follows from its number, so the view lays out millions of rows at once, where QListView
// walks every row and keeps two positions for each before it can show the first.
//
// It stays a QListView, for the style and everything that addresses list views, but replaces the
// parts of it that need that walk: the layout, the geometry of rows, painting, scrolling, the
// keyboard moves and selection by area.
#pragma once

#include <QListView>

class UniformListView : public QListView
{
    Q_OBJECT

public:
    explicit UniformListView(QWidget *parent = nullptr);

    [[nodiscard]] QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;
    void setModel(QAbstractItemModel *model) override;

    // The height of every row, and the width of the widest, as the last layout found them.
    [[nodiscard]] int rowHeight() const { return m_rowHeight; }

protected:
    // The width of the widest row as the delegate draws it. Called once the rows have changed and
    // the view is about to be painted, not while the rows are only being set; the default asks
    // the delegate for the first row.
    [[nodiscard]] virtual int measureContentWidth();
    // The rows have changed in a way that may change the widest: it is measured again.
    void invalidateContentWidth();

    [[nodiscard]] QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    [[nodiscard]] int horizontalOffset() const override;
    [[nodiscard]] int verticalOffset() const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] int rowCount() const;
    // Where the view stands, in pixels from the top of the first row.
    [[nodiscard]] qint64 topPixel() const;
    // The row at a height of the viewport, or -1 past the last.
    [[nodiscard]] int rowAtY(int y) const;
    [[nodiscard]] QRect rowRect(int row) const;
    [[nodiscard]] int rowsPerPage() const;
    void measureRowHeight();

    int m_rowHeight = 1;
    int m_contentWidth = 0;
    bool m_contentWidthKnown = false;
    // Pixels per step of the vertical scroll bar: 1, or a row where the rows together are taller
    // than the bar's range can count in pixels.
    int m_pixelsPerStep = 1;
};
