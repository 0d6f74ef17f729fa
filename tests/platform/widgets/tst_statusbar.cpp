// The status bar with panels: the panels abut from the left edge at their widths, the last one
// reaching to the size grip (to the right edge without one), and each shows its text as it stands.
#include "labeltext.h"
#include "statusbar.h"

#include <QLabel>
#include <QSizeGrip>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with the bar along its bottom edge, as a form has it.
struct Window
{
    QWidget widget;
    StatusBar *bar = new StatusBar({100, 20, 20, 50});

    explicit Window(int width)
    {
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        layout->addWidget(bar);
        bar->setFixedHeight(19);
        widget.resize(width, 200);
        widget.show();
    }
    [[nodiscard]] QList<QRect> panelRects() const
    {
        QList<QRect> rects;
        for (int i = 0; i < bar->panelCount(); ++i)
            rects.append(bar->panel(i)->geometry());
        return rects;
    }
    [[nodiscard]] QSizeGrip *grip() const { return bar->findChild<QSizeGrip *>(); }
};

QList<QRect> abutting(int lastRight)
{
    return {QRect(0, 2, 100, 17), QRect(100, 2, 20, 17), QRect(120, 2, 20, 17),
            QRect(140, 2, lastRight - 140, 17)};
}

} // namespace

class TestStatusBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void panelsAbutUpToTheSizeGrip_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("designed width") << 600;
        QTest::addRow("wider") << 800;
    }
    void panelsAbutUpToTheSizeGrip()
    {
        QFETCH(int, width);
        Window window(width);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QVERIFY(window.grip() && window.grip()->isVisible());
        QCOMPARE(window.grip()->geometry().right(), width - 1);
        QTRY_COMPARE(window.panelRects(), abutting(window.grip()->x()));

        window.widget.resize(width + 57, 200);
        QTRY_COMPARE(window.bar->width(), width + 57);
        QTRY_COMPARE(window.panelRects(), abutting(window.grip()->x()));
    }

    void lastPanelReachesTheEdgeWithoutAGripAndKeepsItsWidth()
    {
        Window window(600);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        window.bar->setSizeGripEnabled(false);
        QTRY_COMPARE(window.panelRects(), abutting(600));
        window.bar->setSizeGripEnabled(true);
        QTRY_VERIFY(window.grip() && window.grip()->isVisible());
        QTRY_COMPARE(window.panelRects(), abutting(window.grip()->x()));

        // Narrower than the panels: the last keeps its own width and is cut at the edge.
        window.widget.resize(150, 200);
        QTRY_COMPARE(window.bar->panel(3)->geometry(), QRect(140, 2, 50, 17));
    }

    // Entries come from HTML pages and mail exports.
    void panelsShowTheirTextAsItStands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("tags") << QStringLiteral("<b>jean@exemple.fr</b>");
        QTest::addRow("entity") << QStringLiteral("a &lt;b@c&gt;");
    }
    void panelsShowTheirTextAsItStands()
    {
        QFETCH(QString, text);
        Window window(600);
        for (int i = 0; i < window.bar->panelCount(); ++i) {
            window.bar->panel(i)->setText(text);
            QCOMPARE(shownText(*window.bar->panel(i)), text);
        }
    }
};

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
