// The built program in a real X server: it opens its window, and Ctrl+Q with the focus in the
// list closes it with exit code 0.
#include "programcopy.h"
#include "xsession.h"

#include <QTest>

class TestRealWindow : public QObject
{
    Q_OBJECT

private:
    XSession m_session;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_session.start(), qPrintable(m_session.error())); }

    void quitKeyFromTheListEndsTheProgram()
    {
        ProgramCopy program(m_session);
        const auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());

        // The list has the focus when the window first becomes active.
        QVERIFY(program.pressIn(*window, QStringLiteral("ctrl+q")));
        QCOMPARE(program.waitForExit(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
