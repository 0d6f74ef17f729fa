// The list view whose rows share one height: it lays out any number of rows without visiting
// them, and where its rows are taller together than a scroll bar counts in pixels it scrolls by
// rows, every row still reachable.
#include "uniformlistview.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Rows that exist only as numbers; counts how often a row is asked for, by its index or its data.
class NumberedRows : public QAbstractListModel
{
public:
    explicit NumberedRows(int rows) : m_rows(rows) {}
    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    [[nodiscard]] QModelIndex index(int row, int column = 0,
                                    const QModelIndex &parent = QModelIndex()) const override
    {
        ++m_asked;
        return QAbstractListModel::index(row, column, parent);
    }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        ++m_asked;
        if (role == Qt::DisplayRole)
            return QStringLiteral("row %1").arg(index.row());
        return {};
    }
    [[nodiscard]] int asked() const { return m_asked; }

private:
    int m_rows;
    mutable int m_asked = 0;
};

struct Shown
{
    NumberedRows rows;
    UniformListView view;
    explicit Shown(int count) : rows(count)
    {
        view.setModel(&rows);
        view.resize(240, 160);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
    }
    [[nodiscard]] bool rowInView(int row) const
    {
        return view.viewport()->rect().contains(view.visualRect(rows.index(row)));
    }
};

} // namespace

class TestUniformListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A million rows are laid out and shown by asking for the few rows in view, where QListView
    // asks for the index of every row first.
    void layoutAsksOnlyForTheRowsInView()
    {
        Shown shown(1'000'000);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        QApplication::processEvents();
        QVERIFY2(shown.rows.asked() < 2000, qPrintable(QString::number(shown.rows.asked())));
        const int height = shown.view.rowHeight();
        QCOMPARE(shown.view.verticalScrollBar()->maximum(),
                 1'000'000 * height - shown.view.viewport()->height());
    }

    // Rows and points agree: the row at a point is the row whose rectangle holds it.
    void rowsAndPointsAgree_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addRow("a few") << 30;
        QTest::addRow("taller than a scroll bar counts in pixels") << 400'000'000;
    }
    void rowsAndPointsAgree()
    {
        QFETCH(int, rows);
        Shown shown(rows);
        for (const int row : {0, 7, rows / 2, rows - 1}) {
            shown.view.scrollTo(shown.rows.index(row), QAbstractItemView::PositionAtTop);
            const QRect rect = shown.view.visualRect(shown.rows.index(row));
            QVERIFY(shown.rowInView(row) || row > rows - 10);
            QCOMPARE(shown.view.indexAt(rect.center()).row(), row);
            QCOMPARE(shown.view.indexAt(rect.topLeft()).row(), row);
        }
    }

    // Keys move one row, a page, or to either end, and the current row is scrolled into view,
    // also at the far end of rows too many for pixels.
    void keysReachEveryRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addRow("a few") << 50;
        QTest::addRow("taller than a scroll bar counts in pixels") << 400'000'000;
    }
    void keysReachEveryRow()
    {
        QFETCH(int, rows);
        Shown shown(rows);
        shown.view.setCurrentIndex(shown.rows.index(3));
        QTest::keyClick(&shown.view, Qt::Key_Down);
        QCOMPARE(shown.view.currentIndex().row(), 4);
        QTest::keyClick(&shown.view, Qt::Key_Up);
        QCOMPARE(shown.view.currentIndex().row(), 3);
        QTest::keyClick(&shown.view, Qt::Key_PageDown);
        const int paged = shown.view.currentIndex().row();
        QVERIFY(paged > 4);
        QVERIFY(shown.rowInView(paged));
        QTest::keyClick(&shown.view, Qt::Key_End);
        QCOMPARE(shown.view.currentIndex().row(), rows - 1);
        QVERIFY(shown.rowInView(rows - 1));
        QTest::keyClick(&shown.view, Qt::Key_Down); // nothing below the last row
        QCOMPARE(shown.view.currentIndex().row(), rows - 1);
        QTest::keyClick(&shown.view, Qt::Key_Home);
        QCOMPARE(shown.view.currentIndex().row(), 0);
        QVERIFY(shown.rowInView(0));
    }

    // A click selects the row under it, and only that one; a click below the last row selects
    // nothing.
    void clickSelectsTheRowUnderIt()
    {
        Shown shown(3);
        const QPoint second = shown.view.visualRect(shown.rows.index(1)).center();
        QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(shown.view.selectionModel()->selectedIndexes(), QModelIndexList{shown.rows.index(1)});
        const QPoint below(second.x(), shown.view.visualRect(shown.rows.index(2)).bottom() + 20);
        QVERIFY(shown.view.viewport()->rect().contains(below));
        QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, below);
        QVERIFY(shown.view.selectionModel()->selectedIndexes().isEmpty());
    }
};

QTEST_MAIN(TestUniformListView)
#include "tst_uniformlistview.moc"
