/*
 * Records the window's outer geometry, quits with Ctrl+Q, and then checks that the settings file
 * holds that geometry under Form1 with chk_AUTO set to 1.
 */
#include "quitcheck.h"

#include "initext.h"

#include <QTest>

void quitAndVerifySettings(const XSession &session, ProgramCopy &program, const XSession::Window &window)
{
    // Taken before quitting, because the window is gone once the program exits.
    const auto closedAt = session.frameGeometry(window.id);
    QVERIFY(closedAt);
    QVERIFY(program.pressIn(window, QStringLiteral("ctrl+q")));
    // On failure, QVERIFY and QCOMPARE return from this function, so the caller has to check
    // QTest::currentTestFailed().
    QCOMPARE(program.waitForExit(), 0);
    const QString geometry = program.storedSetting(QStringLiteral("Parvane"), QStringLiteral("Form1"));
    QVERIFY2(IniText::geometry(geometry), qPrintable(geometry));
    QCOMPARE(*IniText::geometry(geometry), *closedAt);
    QCOMPARE(program.storedSetting(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_AUTO")),
             QStringLiteral("1"));
}
