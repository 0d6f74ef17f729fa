// A window's outer bounds: the outer size set before the window has its frame is the frame's once
// it has one, unless the window was sized otherwise meanwhile; sizes are raised to the smallest
// window; nothing at the int limits overflows, not even once a frame comes around the window. The offscreen
// platform draws a frame once a window is shown.
#include "windowbounds.h"

#include <limits>
#include <QDebug>
#include <QTest>
#include <QWidget>

namespace {

constexpr qint64 kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kIntMax = std::numeric_limits<int>::max();
// How near a window's edges come to the int limits.
constexpr qint64 kFarthest = kIntMax - QWIDGETSIZE_MAX;
constexpr qint64 kNearest = kIntMin + QWIDGETSIZE_MAX;

[[nodiscard]] QRect outer(const WindowBounds &bounds)
{
    return QRect(bounds.left(), bounds.top(), bounds.width(), bounds.height());
}

} // namespace

class TestWindowBounds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theOuterSizeSetBeforeTheFrameIsTheFramesOnceShown()
    {
        QWidget window;
        WindowBounds bounds(&window);
        bounds.setLeft(30);
        bounds.setTop(40);
        bounds.setWidth(300);
        bounds.setHeight(200);
        QCOMPARE(window.size(), QSize(300, 200)); // no frame yet
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!bounds.frame().isNull());
        QTRY_COMPARE(outer(bounds), QRect(30, 40, 300, 200));
        const QMargins frame = bounds.frame();
        QCOMPARE(window.size(),
                 QSize(300 - frame.left() - frame.right(), 200 - frame.top() - frame.bottom()));

        // With the frame known, a size is applied at once, around it.
        bounds.setWidth(400);
        QCOMPARE(outer(bounds), QRect(30, 40, 400, 200));
        QCOMPARE(window.width(), 400 - frame.left() - frame.right());
    }

    // Sized by someone else (the user, the window manager) before the frame came: that size counts.
    void aSizeGivenMeanwhileIsKept()
    {
        QWidget window;
        WindowBounds bounds(&window);
        bounds.setWidth(300);
        bounds.setHeight(200);
        window.resize(350, 250);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!bounds.frame().isNull());
        QTest::qWait(50);
        QCOMPARE(window.size(), QSize(350, 250));
    }

    void sizesAreRaisedToTheSmallestWindow_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<QSize>("result");
        QTest::addRow("zero") << qint64(0) << qint64(0) << QSize(136, 39);
        QTest::addRow("negative") << qint64(-600) << qint64(-394) << QSize(136, 39);
        QTest::addRow("one below") << qint64(135) << qint64(38) << QSize(136, 39);
        QTest::addRow("the smallest") << qint64(136) << qint64(39) << QSize(136, 39);
        QTest::addRow("int minimum") << kIntMin << kIntMin << QSize(136, 39);
        QTest::addRow("beyond the int range") << qint64(-1) << kIntMin - 1 << QSize(136, 39);
    }
    void sizesAreRaisedToTheSmallestWindow()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(QSize, result);
        QWidget window;
        WindowBounds bounds(&window);
        bounds.setWidth(width);
        bounds.setHeight(height);
        QCOMPARE(QSize(bounds.width(), bounds.height()), result);
        // A window that can be shown: its size is never empty.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(QSize(bounds.width(), bounds.height()), result);
    }

    // The window's rectangle always stays the largest window's size away from the int limits,
    // room for any frame: a position is held back by the size, and a size by the position, each
    // set alone.
    void boundsStayWithinTheIntRange_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("top");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<QRect>("result");
        QTest::addRow("at the int maximum") << kIntMax << kIntMax << kIntMax << kIntMax
                                            << QRect(int(kFarthest - 600), int(kFarthest - 394), 600, 394);
        QTest::addRow("beyond the int range")
            << kIntMax + 1 << kIntMin - 1 << kIntMax + 1 << kIntMax + 1
            << QRect(int(kFarthest - 600), int(kNearest), 600, QWIDGETSIZE_MAX);
        QTest::addRow("at the int minimum") << kIntMin << kIntMin << qint64(700) << qint64(500)
                                            << QRect(int(kNearest), int(kNearest), 700, 500);
    }
    void boundsStayWithinTheIntRange()
    {
        QFETCH(qint64, left);
        QFETCH(qint64, top);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(QRect, result);
        QWidget window;
        window.resize(600, 394);
        WindowBounds bounds(&window);
        bounds.setLeft(left);
        bounds.setTop(top);
        bounds.setWidth(width);
        bounds.setHeight(height);
        QCOMPARE(outer(bounds), result);
        QVERIFY(qint64(bounds.left()) + bounds.width() <= kFarthest);
        QVERIFY(qint64(bounds.top()) + bounds.height() <= kFarthest);
    }

    // Shown, with its frame around it, a window at the limits keeps its place and outer size.
    void aFramedWindowAtTheLimits_data()
    {
        QTest::addColumn<qint64>("corner");
        QTest::addColumn<QRect>("result");
        QTest::addRow("int maximum") << kIntMax
                                     << QRect(int(kFarthest - 300), int(kFarthest - 200), 300, 200);
        QTest::addRow("int minimum") << kIntMin << QRect(int(kNearest), int(kNearest), 300, 200);
    }
    void aFramedWindowAtTheLimits()
    {
        QFETCH(qint64, corner);
        QFETCH(QRect, result);
        QWidget window;
        window.resize(300, 200);
        WindowBounds bounds(&window);
        bounds.setLeft(corner);
        bounds.setTop(corner);
        bounds.setWidth(300);
        bounds.setHeight(200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QMargins frame = bounds.frame();
        QVERIFY(!frame.isNull());
        QTRY_COMPARE(outer(bounds).size(), result.size());
        // The offscreen platform moves a window that is resized at a negative position right and
        // down by its frame.
        const QRect place(result.topLeft(), QSize(frame.left() + 1, frame.top() + 1));
        QVERIFY2(place.contains(outer(bounds).topLeft()), qPrintable(QDebug::toString(outer(bounds))));
    }
};

QTEST_MAIN(TestWindowBounds)
#include "tst_windowbounds.moc"
