// What start-up uses from the resources: the style, the drag-copy cursor and the pictures; and
// the window keeps its layout under the style.
#include "appresources.h"
#include "cursortable.h"
#include "formfixture.h"
#include "styles.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initResources(); }
    // Runs after each test function and after each data row, so a style sheet applied by one test
    // never carries over into the next one, such as the "without a style" row.
    void cleanup() { qApp->setStyleSheet(QString()); }

    void styleIsBuiltIn()
    {
        // Created before the style is looked up, so any box raised while finding or applying the
        // style is recorded and the final empty check catches it.
        FakeDialogs dialogs;
        const std::optional<QString> sheet = Styles().findStyleSheet(QStringLiteral("Metropolis UI Blue"));
        QVERIFY(sheet);
        QVERIFY(sheet->contains(QLatin1String("QMenu")));
        QVERIFY(Styles().trySetStyle(QStringLiteral("Metropolis UI Blue")));
        // Shows that trySetStyle applies exactly the text findStyleSheet returned for the same
        // name.
        QCOMPARE(qApp->styleSheet(), *sheet);
        QVERIFY(dialogs.calls().isEmpty());
    }

    void windowKeepsItsLayoutUnderTheStyle()
    {
        // The style is applied before the form is built, in the same order as at start.
        QVERIFY(Styles().trySetStyle(QStringLiteral("Metropolis UI Blue")));
        FormFixture fixture;
        QVERIFY(fixture.showActive());
        // The rectangles tile the 600 px wide client area: Panel2's 25 px height puts Panel1 and
        // the list at y 25, Panel1's 121 px width puts Edit1 and the list at x 121, and 121 + 479
        // = 600, 25 + 350 = 375 for the status bar.
        QCOMPARE(fixture.component<QWidget>("Panel2")->geometry(), QRect(0, 0, 600, 25));
        QCOMPARE(fixture.component<QWidget>("Edit1")->geometry(), QRect(121, 1, 478, 23));
        QCOMPARE(fixture.component<QWidget>("Panel1")->geometry(), QRect(0, 25, 121, 350));
        QCOMPARE(fixture.component<QWidget>("JvLabel1")->geometry(), QRect(1, 1, 119, 220));
        QCOMPARE(fixture.component<QWidget>("JvCheckListBox1")->geometry(), QRect(121, 25, 479, 350));
        QCOMPARE(fixture.component<QWidget>("StatusBar1")->geometry(), QRect(0, 375, 600, 19));
    }

    // The form's Tahoma 11 px reaches every control the form gives no other font, nested ones
    // (the search box, the status panels) included, with the style set before the form as at
    // start; the list has 13 px and the framed labels 16 px. What shows is the system's font for
    // "Tahoma" at that size, whether Tahoma itself or its stand-in.
    void formFontReachesEveryControl_data()
    {
        QTest::addColumn<bool>("styled");
        QTest::addRow("with the style") << true;
        QTest::addRow("without a style") << false;
    }
    void formFontReachesEveryControl()
    {
        QFETCH(bool, styled);
        if (styled)
            QVERIFY(Styles().trySetStyle(QStringLiteral("Metropolis UI Blue")));
        FormFixture fixture;
        QVERIFY(fixture.showActive());
        // Each control paired with the pixel size it must show: five named controls, the status
        // panels, the list and two labels; with 5 + 1 + 2 = 8 fixed entries, the count of 12 also
        // requires exactly four status panels.
        QList<std::pair<QWidget *, int>> controls;
        for (const char *name : {"Panel1", "Panel2", "Edit1", "StatusBar1", "Image1"})
            controls.append({fixture.component<QWidget>(name), 11});
        for (QLabel *panel : fixture.statusPanels())
            controls.append({panel, 11});
        controls.append({fixture.component<QWidget>("JvCheckListBox1"), 13});
        for (const char *name : {"JvLabel1", "JvLabel2"})
            controls.append({fixture.component<QWidget>(name), 16});
        QCOMPARE(controls.size(), 12);
        for (const auto &[control, pixels] : controls) {
            // Rebuilt for each control at that control's size, so QFontInfo reports the family the
            // system actually picks for "Tahoma" at that size.
            QFont tahoma(QStringLiteral("Tahoma"));
            tahoma.setPixelSize(pixels);
            const QFontInfo shown(control->font());
            // Status panels have no object name, so they get a readable label in a failure
            // message.
            const QString what =
                control->objectName().isEmpty() ? QStringLiteral("a status panel") : control->objectName();
            // Comparing one formatted string puts the control, its family and its resolved size
            // together in a failure message.
            QCOMPARE(
                QStringLiteral("%1: %2 %3 px").arg(what, control->font().family()).arg(shown.pixelSize()),
                QStringLiteral("%1: Tahoma %2 px").arg(what).arg(pixels));
            QCOMPARE(shown.family(), QFontInfo(tahoma).family());
        }
    }

    void dragCopyCursorHeldFromStartToExit()
    {
        LoadDragCopyCursor();
        const std::optional<QCursor> cursor = CursorTable::screen().cursor(kDragCopyCursorIndex);
        QVERIFY(cursor);
        QCOMPARE(cursor->hotSpot(), QPoint(0, 0));
        // Converted to ARGB32 so each pixel carries an alpha value; every pixel must be either
        // fully transparent or opaque pure black or white.
        const QImage picture = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(picture.size(), QSize(32, 32));
        int transparent = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                if (qAlpha(pixel) == 0) {
                    ++transparent;
                    continue;
                }
                QCOMPARE(qAlpha(pixel), 255);
                QVERIFY2(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255), "black and white only");
            }
        }
        // At least one transparent pixel rules out a solid 32 by 32 square.
        QVERIFY(transparent > 0);
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 255); // the arrow's tip is the hot spot

        // After freeing, the same index of the screen's cursor table must hold no cursor.
        FreeDragCopyCursor();
        QVERIFY(!CursorTable::screen().cursor(kDragCopyCursorIndex));
    }

    void picturesHaveTheirSizes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addRow("application icon") << ":/icons/parvane.png" << QSize(128, 128);
        // Each row is tagged with the base name, and its path is built from it, for example
        // "1-copy" gives ":/images/1-copy.png".
        for (const char *image : {"0-exit", "1-copy", "2-clipboard", "3-save", "4-extract"})
            QTest::addRow("%s", image)
                << QStringLiteral(":/images/%1.png").arg(QLatin1String(image)) << QSize(16, 16);
    }
    void picturesHaveTheirSizes()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        const QImage picture(file);
        QCOMPARE(picture.size(), size);
        // The top-left check below only means something if the image has an alpha channel.
        QVERIFY(picture.hasAlphaChannel());
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0); // drawn on a transparent background
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
