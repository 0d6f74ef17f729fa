// The cursor table: a failed load leaves the index empty, a new cursor replaces the old one.
#include "cursortable.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestCursorTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsAPictureWithItsHotSpot()
    {
        QTemporaryDir folder;
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        const QString file = folder.filePath(QStringLiteral("cursor.png"));
        QVERIFY(picture.save(file));
        const std::optional<QCursor> cursor = CursorTable::load(file, QPoint(3, 4));
        QVERIFY(cursor);
        QCOMPARE(cursor->hotSpot(), QPoint(3, 4));
        QCOMPARE(cursor->pixmap().size(), QSize(32, 32));
        QVERIFY(!CursorTable::load(folder.filePath(QStringLiteral("missing.png")), QPoint()));
    }

    void setReplacesAndAFailedLoadEmpties()
    {
        CursorTable table;
        QVERIFY(!table.cursor(-23));
        table.set(-23, QCursor(Qt::CrossCursor));
        table.set(-22, QCursor(Qt::IBeamCursor));
        QCOMPARE(table.cursor(-23)->shape(), Qt::CrossCursor);
        table.set(-23, QCursor(Qt::WaitCursor));
        QCOMPARE(table.cursor(-23)->shape(), Qt::WaitCursor);
        table.set(-23, std::nullopt); // a load that failed drops the old cursor all the same
        QVERIFY(!table.cursor(-23));
        QCOMPARE(table.cursor(-22)->shape(), Qt::IBeamCursor);
        table.remove(-22);
        table.remove(-22); // nothing held: nothing to destroy
        QVERIFY(!table.cursor(-22));
    }
};

QTEST_MAIN(TestCursorTable)
#include "tst_cursortable.moc"
