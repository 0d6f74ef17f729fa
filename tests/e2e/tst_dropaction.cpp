// Files dragged onto the built program from another program, in a real X server under a window
// manager: the program takes a drop only as a copy, whatever keys the user holds and whatever
// the source offers, so a source never learns that its file was moved (and never deletes it).
// Dragged text is not taken, not even by the search box.
#include "programcopy.h"
#include "textfixtures.h"
#include "xsession.h"

#include <memory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kLines = "a@x.fr\r\nb@x.fr\r\n";

} // namespace

class TestDropAction : public QObject
{
    Q_OBJECT

private:
    XSession m_session;
    QTemporaryDir m_files;

    // Starts the drag source with its arguments and waits for its window; null when it did not
    // come up.
    [[nodiscard]] std::unique_ptr<QProcess> startSource(const QStringList &arguments, QRect *area) const
    {
        auto source = std::make_unique<QProcess>();
        source->setProcessEnvironment(m_session.environment());
        source->start(QStringLiteral(PARVANE_DRAG_SOURCE), arguments);
        if (!source->waitForStarted(XSession::kWaitMs))
            return nullptr;
        const auto window = m_session.waitForWindow(source->processId(), [](const XSession::Window &w) {
            return w.title == QLatin1String("Source");
        });
        const auto geometry = window ? m_session.geometry(window->id) : std::nullopt;
        if (!geometry)
            return nullptr;
        *area = *geometry;
        return source;
    }

    // Presses in the source, moves to the point in steps (each one an XDND position message),
    // holds the keys, moves again so that the target hears of them, and lets go.
    [[nodiscard]] bool drag(const QRect &source, QPoint to, const QString &held) const
    {
        const QPoint from = source.center();
        const auto number = [](int value) { return QString::number(value); };
        QStringList steps = {QStringLiteral("mousemove"), number(from.x()),    number(from.y()),
                             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                             QStringLiteral("0.3")};
        for (int step = 1; step <= 5; ++step) {
            const QPoint at = from + (to - from) * step / 5;
            steps << QStringLiteral("mousemove") << number(at.x()) << number(at.y())
                  << QStringLiteral("sleep") << QStringLiteral("0.2");
        }
        if (!held.isEmpty())
            steps << QStringLiteral("keydown") << held;
        steps << QStringLiteral("mousemove") << number(to.x() + 3) << number(to.y() + 3)
              << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
              << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.3");
        if (!held.isEmpty())
            steps << QStringLiteral("keyup") << held;
        return m_session.tool(QStringLiteral("xdotool"), steps).has_value();
    }

    // The action the source reports once the drop is over.
    [[nodiscard]] static QByteArray takenAction(QProcess &source)
    {
        (void)XSession::pollUntil([&] {
            source.waitForReadyRead(100);
            return source.canReadLine();
        });
        return source.readLine().trimmed();
    }

    // What the program has loaded: Ctrl+Shift+C puts the whole list on the clipboard.
    void verifyList(const ProgramCopy &program, const XSession::Window &window,
                    const QByteArray &expected) const
    {
        const auto box = program.pressForBox(window, QStringLiteral("ctrl+shift+c"));
        QVERIFY2(box, program.describeWindows());
        QCOMPARE(m_session.clipboard().value_or(QByteArray()), expected);
        QCOMPARE(program.boxes().value(0).text, ProgramCopy::copiedText(expected.count('\n')));
        QVERIFY(program.closeBox(*box));
    }

    // The main window away from the drag source, which stands at the top left.
    [[nodiscard]] std::optional<XSession::Window> startProgram(ProgramCopy &program,
                                                               const QStringList &arguments = {}) const
    {
        if (!program.isValid())
            return std::nullopt;
        writeBytes(program.settingsPath(), "[Parvane]\nForm1=400:300:616:433\n");
        return program.startMainWindow(arguments);
    }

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
        // Qt proposes a move for Shift and a link for Ctrl+Shift or Alt when the source offers them.
        QTest::addRow("copy or move, no key")
            << QStringLiteral("copy,move") << QString() << QByteArray("copy");
        QTest::addRow("copy or move, Shift")
            << QStringLiteral("copy,move") << QStringLiteral("shift") << QByteArray("copy");
        QTest::addRow("copy, move or link, Ctrl+Shift")
            << QStringLiteral("copy,move,link") << QStringLiteral("ctrl+shift") << QByteArray("copy");
        QTest::addRow("copy or link, Alt")
            << QStringLiteral("copy,link") << QStringLiteral("alt") << QByteArray("copy");
        QTest::addRow("move only") << QStringLiteral("move") << QString() << QByteArray("none");
        QTest::addRow("link only") << QStringLiteral("link") << QString() << QByteArray("none");
    }
    void dropIsTakenOnlyAsACopy()
    {
        QFETCH(QString, offered);
        QFETCH(QString, held);
        QFETCH(QByteArray, taken);
        const QString file = m_files.filePath(QStringLiteral("%1.txt").arg(QTest::currentDataTag()));
        writeBytes(file, kLines);
        ProgramCopy program(m_session);
        const auto window = startProgram(program);
        QVERIFY2(window, program.describeWindows());
        const auto target = m_session.geometry(window->id);
        QVERIFY(target);

        QRect sourceArea;
        const std::unique_ptr<QProcess> source = startSource({offered, file}, &sourceArea);
        QVERIFY(source);
        QVERIFY2(!sourceArea.intersects(*target), "the drag source covers the program's window");
        QVERIFY(drag(sourceArea, target->center(), held));
        QCOMPARE(takenAction(*source), taken);

        const bool loaded = taken == "copy";
        verifyList(program, *window, loaded ? kLines : QByteArray());
        QCOMPARE(program.storedSetting(QStringLiteral("FICHIER"), QStringLiteral("IMPORT")),
                 loaded ? file : ProgramCopy::kMissing);
        QCOMPARE(readBytes(file), kLines);
        source->terminate();
        QVERIFY(source->waitForFinished(XSession::kWaitMs));
    }

    // Two lines of text dragged onto the search box: nothing takes them, and the list stays.
    void droppedTextIsRefused()
    {
        const QString file = m_files.filePath(QStringLiteral("liste.txt"));
        writeBytes(file, kLines);
        ProgramCopy program(m_session);
        const auto window = startProgram(program, {file});
        QVERIFY2(window, program.describeWindows());
        const auto target = m_session.geometry(window->id);
        QVERIFY(target);

        QRect sourceArea;
        const std::unique_ptr<QProcess> source = startSource(
            {QStringLiteral("copy,move"), QStringLiteral("--text"), QStringLiteral("b@x.fr\r\nz@c.fr")},
            &sourceArea);
        QVERIFY(source);
        const QPoint searchBox = target->topLeft() + QPoint(121 + (target->width() - 121) / 2, 12);
        QVERIFY(drag(sourceArea, searchBox, QString()));
        QCOMPARE(takenAction(*source), QByteArray("none"));
        verifyList(program, *window, kLines);
        source->terminate();
        QVERIFY(source->waitForFinished(XSession::kWaitMs));
    }
};

QTEST_GUILESS_MAIN(TestDropAction)
#include "tst_dropaction.moc"
