// The window's position and outer size in the built program, in a real X server without a window
// manager and under openbox, which frames its windows (left 1, right 1, top 20, bottom 5): what a
// close stores is the frame's position and outer size, a start gives the frame back that position
// and size, and repeated starts and closes do not drift. A stored value of any kind opens a window
// that shows and can be closed.
#include "initext.h"
#include "programcopy.h"
#include "quitcheck.h"
#include "textfixtures.h"
#include "xsession.h"

#include <functional>
#include <QTest>
#include <utility>

Q_DECLARE_METATYPE(XSession::WindowManager)

namespace {

void addWindowManagerRows(const char *name, const std::function<void(QTestData &)> &columns)
{
    for (const auto &[manager, managerName] : {std::pair{XSession::WindowManager::None, "no window manager"},
                                               std::pair{XSession::WindowManager::Openbox, "openbox"}})
        columns(QTest::addRow("%s, %s", name, managerName) << manager);
}

} // namespace

class TestGeometryRoundTrip : public QObject
{
    Q_OBJECT

private:
    XSession m_bare;
    XSession m_framed;

    XSession &session(XSession::WindowManager windowManager)
    {
        return windowManager == XSession::WindowManager::None ? m_bare : m_framed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_bare.start(XSession::WindowManager::None), qPrintable(m_bare.error()));
        QVERIFY2(m_framed.start(XSession::WindowManager::Openbox), qPrintable(m_framed.error()));
    }

    void geometrySurvivesRestarts_data()
    {
        QTest::addColumn<XSession::WindowManager>("windowManager");
        addWindowManagerRows("moved and resized by the user", [](QTestData &) {});
    }

    void geometrySurvivesRestarts()
    {
        QFETCH(XSession::WindowManager, windowManager);
        XSession &session = this->session(windowManager);
        ProgramCopy program(session);
        QVERIFY(program.isValid());
        const auto storedGeometry = [&] {
            return IniText::geometry(
                program.storedSetting(QStringLiteral("Parvane"), QStringLiteral("Form1")));
        };

        // First run: the user moves and resizes the window, then closes it.
        auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());
        QVERIFY(session.frameGeometry(window->id));
        QVERIFY(session.resizeTo(window->id, QSize(640, 430)));
        QVERIFY(session.moveTo(window->id, QPoint(210, 160)));
        const auto placed = session.frameGeometry(window->id);
        QVERIFY(placed);
        QCOMPARE(session.geometry(window->id)->size(), QSize(640, 430));
        QVERIFY(program.pressIn(*window, QStringLiteral("ctrl+q")));
        QCOMPARE(program.waitForExit(), 0);
        const auto firstStored = storedGeometry();
        QVERIFY2(firstStored, "no geometry stored");
        QCOMPARE(*firstStored, *placed);

        // Then: the window opens where it was closed, at the same outer size, and closing it
        // again stores the same, start after start.
        for (int start = 0; start < 3; ++start) {
            window = program.startMainWindow();
            QVERIFY2(window, program.describeWindows());
            const auto reopened = session.waitForFrameGeometry(window->id, *placed);
            QVERIFY(reopened);
            QCOMPARE(*reopened, *placed);
            QCOMPARE(session.geometry(window->id)->size(), QSize(640, 430));
            QVERIFY(program.pressIn(*window, QStringLiteral("ctrl+q")));
            QCOMPARE(program.waitForExit(), 0);
            const auto stored = storedGeometry();
            QVERIFY2(stored, "no geometry stored");
            QCOMPARE(*stored, *placed);
        }
    }

    // The stored value gives the frame its position and outer size; the window shows and the close
    // stores where it really stands. Nothing placed means nothing expected: the X server keeps only
    // 16 bits of a position, so a top at the int limit lands wherever they point.
    void storedGeometryOpensTheWindow_data()
    {
        QTest::addColumn<XSession::WindowManager>("windowManager");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QRect>("frame");
        const auto rows = [](const char *name, const QByteArray &stored, const QRect &frame) {
            addWindowManagerRows(name, [&](QTestData &row) { row << stored << frame; });
        };
        rows("outer size", "100:50:702:525", QRect(100, 50, 702, 525));
        rows("at 0,0", "0:0:616:433", QRect(0, 0, 616, 433));
        rows("top above the screen", "0:-8:616:433", QRect(0, 0, 616, 433));
        rows("left of the screen", "-8:-8:616:433", QRect(-8, 0, 616, 433));
        rows("height 0", "10:20:600:0", QRect(10, 20, 600, 39));
        rows("no size", "0:0:0:0", QRect(0, 0, 136, 39));
        rows("negative size", "100:-50:-600:-394", QRect(100, 0, 136, 39));
        // Brought back by the designed width: 1280 - 600.
        rows("left near the int limit", "2147483100:0:600:394", QRect(680, 0, 600, 394));
        rows("top at the int limit", "0:2147483647:600:394", QRect());
    }

    void storedGeometryOpensTheWindow()
    {
        QFETCH(XSession::WindowManager, windowManager);
        QFETCH(QByteArray, stored);
        QFETCH(QRect, frame);
        XSession &session = this->session(windowManager);
        ProgramCopy program(session);
        QVERIFY(program.isValid());
        writeBytes(program.settingsPath(), "[Parvane]\nForm1=" + stored + "\n");

        const auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());
        QVERIFY(program.boxes().isEmpty());
        if (!frame.isValid()) {
            QVERIFY(program.pressIn(*window, QStringLiteral("ctrl+q")));
            QCOMPARE(program.waitForExit(), 0);
            QVERIFY(
                IniText::geometry(program.storedSetting(QStringLiteral("Parvane"), QStringLiteral("Form1"))));
            return;
        }
        const auto shown = session.waitForFrameGeometry(window->id, frame);
        QVERIFY(shown);
        QCOMPARE(*shown, frame);
        quitAndVerifySettings(session, program, *window);
    }
};

QTEST_GUILESS_MAIN(TestGeometryRoundTrip)
#include "tst_geometryroundtrip.moc"
