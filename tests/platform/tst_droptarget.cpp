// The drop target: local paths from a uri-list, one report per drop, nothing for other drags.
#include "droptarget.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidget>

class TestDropTarget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The uri-list mixes a comment line, a web address and three file URLs; only the file URLs
    // come back, decoded to local paths, with percent escapes read as UTF-8, in the order the list
    // gives them. Plain text holding a path and a null pointer both give an empty list.
    void localPathsInTheOrderGiven()
    {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     "# a comment line\r\nfile:///home/u/b%C3%A9b%C3%A9.txt\r\nhttps://example.org/x.txt\r\n"
                     "file:///tmp/dossier\r\nfile:///tmp/a.txt\r\n");
        QCOMPARE(DropTarget::droppedPaths(&data),
                 QStringList({"/home/u/bébé.txt", "/tmp/dossier", "/tmp/a.txt"}));
        QMimeData text;
        text.setText(QStringLiteral("/tmp/a.txt"));
        QVERIFY(DropTarget::droppedPaths(&text).isEmpty());
        QVERIFY(DropTarget::droppedPaths(nullptr).isEmpty());
    }

    // Qt delivers a drop only to a visible window that accepted the drag when it entered.
    void dragsWithoutFilesAreRefused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QStringList>("paths");
        QTest::addRow("web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/x.txt"))}
                                     << QStringList();
        QTest::addRow("two files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                                                  QUrl::fromLocalFile(QStringLiteral("/tmp/b"))}
                                   << QStringList({"/tmp/a.txt", "/tmp/b"});
    }
    // Each row checks both directions: with local paths the enter and the drop are accepted and
    // dropped fires once, carrying the path list; with only a web address neither event is
    // accepted and no signal is sent.
    void dragsWithoutFilesAreRefused()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QStringList, paths);
        QWidget window;
        // The window is the target's parent, so Qt deletes the target along with the window at the
        // end of the test.
        auto *target = new DropTarget(&window);
        window.show();
        // Nothing in the test switches drops on, so this expects the DropTarget made with the
        // window as parent to have done it.
        QVERIFY(window.acceptDrops());
        QSignalSpy dropped(target, &DropTarget::dropped);
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QCOMPARE(enter.isAccepted(), !paths.isEmpty());
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QCOMPARE(drop.isAccepted(), !paths.isEmpty());
        // The spy counts emissions. An empty paths column means the test expects no emission,
        // otherwise exactly one.
        QCOMPARE(dropped.size(), paths.isEmpty() ? 0 : 1);
        if (!paths.isEmpty())
            QCOMPARE(dropped[0][0].toStringList(), paths);
    }
};

QTEST_MAIN(TestDropTarget)
#include "tst_droptarget.moc"
