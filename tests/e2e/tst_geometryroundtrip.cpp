// The window's position and size survive a close and a new start of the built program, in a real
// X server without a window manager and under one that frames its windows.
#include "initext.h"
#include "programcopy.h"
#include "xsession.h"

#include <QTest>

Q_DECLARE_METATYPE(XSession::WindowManager)

namespace {

// The geometry the program stores: the frame's top-left corner, as the window system reports the
// window's position, and the size the window can be given back (without the frame).
QRect stored(const QRect &inner, const QMargins &frame)
{
    return QRect(inner.topLeft() - QPoint(frame.left(), frame.top()), inner.size());
}

} // namespace

class TestGeometryRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void geometrySurvivesARestart_data()
    {
        QTest::addColumn<XSession::WindowManager>("windowManager");
        QTest::addRow("no window manager") << XSession::WindowManager::None;
        QTest::addRow("openbox") << XSession::WindowManager::Openbox;
    }

    void geometrySurvivesARestart()
    {
        QFETCH(XSession::WindowManager, windowManager);
        XSession session;
        QVERIFY2(session.start(windowManager), qPrintable(session.error()));
        ProgramCopy program(session);
        QVERIFY(program.isValid());
        const auto storedGeometry = [&] {
            return IniText::geometry(
                program.storedSetting(QStringLiteral("Parvane"), QStringLiteral("Form1")));
        };
        // Without a window manager nothing frames the window.
        const auto frameOf = [&](const QString &window) {
            return session.hasWindowManager() ? session.waitForFrame(window)
                                              : std::optional<QMargins>(QMargins());
        };

        // First run: the user moves and resizes the window, then closes it.
        auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());
        QVERIFY(frameOf(window->id));
        QVERIFY(session.resizeTo(window->id, QSize(640, 430)));
        QVERIFY(session.moveTo(window->id, QPoint(210, 160)));
        const auto placed = session.geometry(window->id);
        const auto frame = frameOf(window->id);
        QVERIFY(placed && frame);
        QCOMPARE(placed->size(), QSize(640, 430));
        QVERIFY(program.pressIn(*window, QStringLiteral("ctrl+q")));
        QCOMPARE(program.waitForExit(), 0);
        const auto firstStored = storedGeometry();
        QVERIFY2(firstStored, "no geometry stored");

        // Second run: the window opens where it was closed, and closing it again stores the same.
        window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());
        QVERIFY(frameOf(window->id));
        const auto reopened = session.waitForGeometry(window->id, *placed);
        QVERIFY(reopened);
        QCOMPARE(*reopened, *placed);
        QVERIFY(program.pressIn(*window, QStringLiteral("ctrl+q")));
        QCOMPARE(program.waitForExit(), 0);
        const auto secondStored = storedGeometry();
        QVERIFY2(secondStored, "no geometry stored");
        QCOMPARE(*secondStored, *firstStored);

        QCOMPARE(*firstStored, stored(*placed, *frame));
    }
};

QTEST_GUILESS_MAIN(TestGeometryRoundTrip)
#include "tst_geometryroundtrip.moc"
