// Files dragged onto the built program from another program, in a real X server under a window
// manager: the program takes a drop only as a copy, whatever keys the user holds and whatever
// the source offers, so a source never learns that its file was moved (and never deletes it).
#include "programcopy.h"
#include "textfixtures.h"
#include "xsession.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestDropAction : public QObject
{
    Q_OBJECT

private:
    XSession m_session;
    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_session.start(XSession::WindowManager::Openbox), qPrintable(m_session.error()));
        QVERIFY(m_files.isValid());
    }

    void dropIsTakenOnlyAsACopy_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("held"); // xdotool's key names, held from before the drop
        QTest::addColumn<QByteArray>("taken");
        // Qt proposes a move for Shift and a link for Ctrl+Shift when the source offers them.
        QTest::addRow("copy or move, no key") << "copy,move"
                                              << "" << QByteArray("copy");
        QTest::addRow("copy or move, Shift") << "copy,move"
                                             << "shift" << QByteArray("copy");
        QTest::addRow("copy, move or link, Ctrl+Shift") << "copy,move,link"
                                                        << "ctrl+shift" << QByteArray("copy");
        QTest::addRow("copy or link, Alt") << "copy,link"
                                           << "alt" << QByteArray("copy");
        QTest::addRow("move only") << "move"
                                   << "" << QByteArray("none");
        QTest::addRow("link only") << "link"
                                   << "" << QByteArray("none");
    }
    void dropIsTakenOnlyAsACopy()
    {
        QFETCH(QString, offered);
        QFETCH(QString, held);
        QFETCH(QByteArray, taken);

        const QString file = m_files.filePath(QStringLiteral("%1.txt").arg(QTest::currentDataTag()));
        writeBytes(file, "a@x.fr\r\nb@x.fr\r\n");
        ProgramCopy program(m_session);
        QVERIFY(program.isValid());
        // The main window well away from the drag source.
        writeBytes(program.settingsPath(), "[Parvane]\nForm1=400:300:616:433\n");
        const auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());
        const auto target = m_session.geometry(window->id);
        QVERIFY(target);

        QProcess source;
        source.setProcessEnvironment(m_session.environment());
        source.setProcessChannelMode(QProcess::SeparateChannels);
        source.start(QStringLiteral(PARVANE_DRAG_SOURCE), {offered, file});
        QVERIFY(source.waitForStarted());
        const auto sourceWindow = m_session.waitForWindow(
            source.processId(), [](const XSession::Window &w) { return w.title == QLatin1String("Source"); });
        QVERIFY(sourceWindow);
        const auto from = m_session.geometry(sourceWindow->id);
        QVERIFY(from);
        QVERIFY2(!from->intersects(*target), "the drag source covers the program's window");

        // Press in the source, move onto the list in steps (each one an XDND position message),
        // hold the keys, move again so the target hears of them, and let go.
        const QPoint start = from->center();
        const QPoint end = target->center();
        QStringList drag = {QStringLiteral("mousemove"), QString::number(start.x()),
                            QString::number(start.y()),  QStringLiteral("mousedown"),
                            QStringLiteral("1"),         QStringLiteral("sleep"),
                            QStringLiteral("0.3")};
        for (int step = 1; step <= 5; ++step) {
            const QPoint at = start + (end - start) * step / 5;
            drag << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
                 << QStringLiteral("sleep") << QStringLiteral("0.2");
        }
        if (!held.isEmpty())
            drag << QStringLiteral("keydown") << held;
        drag << QStringLiteral("mousemove") << QString::number(end.x() + 5) << QString::number(end.y() + 5)
             << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
             << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.3");
        if (!held.isEmpty())
            drag << QStringLiteral("keyup") << held;
        QVERIFY(m_session.tool(QStringLiteral("xdotool"), drag));

        QVERIFY(XSession::pollUntil([&] {
            source.waitForReadyRead(100);
            return source.canReadLine();
        }));
        QCOMPARE(source.readLine().trimmed(), taken);

        // What the program loaded: the whole list goes to the clipboard.
        const auto box = program.pressForBox(*window, QStringLiteral("ctrl+shift+c"));
        QVERIFY2(box, program.describeWindows());
        const bool loaded = taken == "copy";
        QCOMPARE(m_session.clipboard().value_or(QByteArray()),
                 loaded ? QByteArray("a@x.fr\r\nb@x.fr\r\n") : QByteArray());
        QCOMPARE(program.boxes().value(0).text, ProgramCopy::copiedText(loaded ? 2 : 0));
        QVERIFY(program.closeBox(*box));
        QCOMPARE(program.storedSetting(QStringLiteral("FICHIER"), QStringLiteral("IMPORT")),
                 loaded ? file : ProgramCopy::kMissing);
        QCOMPARE(readBytes(file), QByteArray("a@x.fr\r\nb@x.fr\r\n"));
        source.terminate();
        QVERIFY(source.waitForFinished(XSession::kWaitMs));
    }
};

QTEST_GUILESS_MAIN(TestDropAction)
#include "tst_dropaction.moc"
