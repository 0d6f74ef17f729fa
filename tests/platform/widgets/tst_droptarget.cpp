// The drop target: local paths from a uri-list, one report per drop, nothing for other drags.
#include "droptarget.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidget>

// Tests for DropTarget's static droppedPaths and for how a DropTarget made as a child of a window
// answers drag and drop events sent to that window.
class TestDropTarget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localPathsInTheOrderGiven()
    {
        QMimeData data;
        // The uri-list holds a comment line, a web address and three file URLs, each ended by CR
        // LF. Only the file URLs are expected back, in the order given, with the percent-escaped
        // name decoded into the path.
        data.setData(QStringLiteral("text/uri-list"),
                     "# a comment line\r\nfile:///home/u/b%C3%A9b%C3%A9.txt\r\nhttps://example.org/x.txt\r\n"
                     "file:///tmp/dossier\r\nfile:///tmp/a.txt\r\n");
        QCOMPARE(DropTarget::droppedPaths(&data),
                 QStringList({"/home/u/bébé.txt", "/tmp/dossier", "/tmp/a.txt"}));
        QMimeData text;
        text.setText(QStringLiteral("/tmp/a.txt"));
        // Plain text that names a path is not a file drop, so it gives an empty list. A null
        // pointer also gives an empty list.
        QVERIFY(DropTarget::droppedPaths(&text).isEmpty());
        QVERIFY(DropTarget::droppedPaths(nullptr).isEmpty());
    }

    // Qt delivers a drop only to a visible window that accepted the drag when it entered.
    void dragsWithoutFilesAreRefused_data()
    {
        // Each row gives the URLs dragged and the paths expected from them. An empty path list
        // means the drag must be refused at every step.
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QStringList>("paths");
        QTest::addRow("web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/x.txt"))}
                                     << QStringList();
        QTest::addRow("two files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                                                  QUrl::fromLocalFile(QStringLiteral("/tmp/b"))}
                                   << QStringList({"/tmp/a.txt", "/tmp/b"});
    }
    void dragsWithoutFilesAreRefused()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QStringList, paths);
        QWidget window;
        // The window owns the target, so the target is destroyed with the window at the end of
        // each row.
        auto *target = new DropTarget(&window);
        window.show();
        // Building the DropTarget must turn on drops for the window it is given, since the window
        // is where the events arrive.
        QVERIFY(window.acceptDrops());
        QSignalSpy dropped(target, &DropTarget::dropped);
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QCOMPARE(enter.isAccepted(), !paths.isEmpty());
        // The drop is sent even after a refused enter, so the target itself is checked to ignore
        // it and emit nothing.
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QCOMPARE(drop.isAccepted(), !paths.isEmpty());
        // An accepted drop emits dropped exactly once, with the path list as its first argument.
        QCOMPARE(dropped.size(), paths.isEmpty() ? 0 : 1);
        if (!paths.isEmpty())
            QCOMPARE(dropped[0][0].toStringList(), paths);
    }

    // A drop is taken as a copy or not at all: Qt proposes a move for Shift, a link for Ctrl+Shift
    // or Alt, and a source told "moved" may delete the user's file.
    void dropIsTakenOnlyAsACopy_data()
    {
        QTest::addColumn<Qt::DropActions>("offered");
        QTest::addColumn<Qt::KeyboardModifiers>("held");
        QTest::addColumn<bool>("taken");
        // All three actions are offered so that the Ctrl+Shift and Alt rows have a link on offer
        // as well as a copy.
        const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QTest::addRow("copy or move, no key")
            << (Qt::CopyAction | Qt::MoveAction) << Qt::KeyboardModifiers() << true;
        QTest::addRow("copy or move, Shift")
            << (Qt::CopyAction | Qt::MoveAction) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::addRow("all, Ctrl+Shift") << all << (Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::addRow("all, Alt") << all << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        // With no copy among the offered actions the drag is refused, even though a move is
        // offered with no key held.
        QTest::addRow("move only") << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers() << false;
        QTest::addRow("move or link, Ctrl")
            << (Qt::MoveAction | Qt::LinkAction) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    }
    void dropIsTakenOnlyAsACopy()
    {
        QFETCH(Qt::DropActions, offered);
        QFETCH(Qt::KeyboardModifiers, held);
        QFETCH(bool, taken);
        QWidget window;
        auto *target = new DropTarget(&window);
        window.show();
        QSignalSpy dropped(target, &DropTarget::dropped);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});

        // Enter, move and drop carry the same actions and keys. Each is a separate event, so each
        // one must be accepted or refused on its own.
        QDragEnterEvent enter(QPoint(1, 1), offered, &data, Qt::LeftButton, held);
        QApplication::sendEvent(&window, &enter);
        QCOMPARE(enter.isAccepted(), taken);
        QDragMoveEvent move(QPoint(2, 2), offered, &data, Qt::LeftButton, held);
        QApplication::sendEvent(&window, &move);
        QCOMPARE(move.isAccepted(), taken);
        QDropEvent drop(QPointF(2, 2), offered, &data, Qt::LeftButton, held);
        QApplication::sendEvent(&window, &drop);
        QCOMPARE(drop.isAccepted(), taken);
        QCOMPARE(dropped.size(), taken ? 1 : 0);
        if (taken) {
            // Whatever the held keys proposed, each accepted event must end with its action set to
            // copy.
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
            QCOMPARE(move.dropAction(), Qt::CopyAction);
            QCOMPARE(drop.dropAction(), Qt::CopyAction);
        }
    }
};

QTEST_MAIN(TestDropTarget)
#include "tst_droptarget.moc"
