// The framed label: one-pixel frame with cut corners, over a background it does not paint.
#include "framedlabel.h"

#include <QImage>
#include <QTest>

class TestFramedLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameWithCutCornersOverTheParentsBackground()
    {
        const QColor frame(128, 128, 255);
        const QColor background(10, 200, 10);
        QWidget parent;
        parent.resize(60, 40);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, background);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        auto *label = new FramedLabel(&parent);
        label->setGeometry(0, 0, 60, 40);
        label->setFrameColor(frame);
        label->setCornerCut(4);

        const QImage image = parent.grab().toImage();
        const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
        QCOMPARE(at(30, 0), frame);  // top edge
        QCOMPARE(at(59, 20), frame); // right edge
        QCOMPARE(at(30, 39), frame); // bottom edge
        QCOMPARE(at(0, 20), frame);  // left edge
        QCOMPARE(at(4, 0), frame);   // where the diagonal starts
        QCOMPARE(at(2, 2), frame);   // on the diagonal
        QCOMPARE(at(0, 0), background);
        QCOMPARE(at(59, 39), background);
        QCOMPARE(at(1, 0), background);
        QCOMPARE(at(30, 20), background); // transparent inside
    }
};

QTEST_MAIN(TestFramedLabel)
#include "tst_framedlabel.moc"
