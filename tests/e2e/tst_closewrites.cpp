// Closing the built program in a real X server writes its settings beside the executable: after
// a search in the search box, and when the executable was replaced while it ran. When the settings
// file cannot be written, the first close keeps the window and the next one ends the program.
#include "programcopy.h"
#include "quitcheck.h"
#include "textfixtures.h"
#include "xsession.h"

#include <QDir>
#include <QTest>

namespace {

const QString kAddresses = QStringLiteral(PARVANE_TEST_DATA "/e2e/addresses.txt");

} // namespace

class TestCloseWrites : public QObject
{
    Q_OBJECT

private:
    XSession m_session;

    // Everything in the executable's folder: the program writes nothing there but its settings.
    [[nodiscard]] static QStringList folderEntries(const ProgramCopy &program)
    {
        return QDir(program.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // The first close fails with the settings error and keeps the window; once that box is closed,
    // the next close (these keys) ends the program without another box.
    // `reason`: the system's words for why the settings file cannot be written.
    static void closeFailsOnceThenQuits(ProgramCopy &program, const XSession::Window &window,
                                        const QString &reason, const QString &secondClose)
    {
        const auto error = program.pressForBox(window, QStringLiteral("ctrl+q"));
        QVERIFY2(error, program.describeWindows());
        QCOMPARE(
            program.boxes(),
            QList<ProgramCopy::Box>(
                {{QStringLiteral("critical"), ProgramCopy::kTitle,
                  QStringLiteral("Impossible d'écrire dans %1. %2.").arg(program.settingsPath(), reason)}}));
        QVERIFY(program.closeBox(*error));
        QVERIFY(program.isRunning());
        QVERIFY2(program.waitForMainWindow(), program.describeWindows());

        QVERIFY(program.pressIn(window, secondClose));
        QCOMPARE(program.waitForExit(), 0);
        QCOMPARE(program.boxes().size(), 1);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_session.start(), qPrintable(m_session.error())); }

    void searchThenQuitFromTheList()
    {
        ProgramCopy program(m_session);
        const auto window = program.startMainWindow({kAddresses});
        QVERIFY2(window, program.describeWindows());
        const auto area = m_session.geometry(window->id);
        QVERIFY(area);

        // Into the search box, right of its label: the search selects the first entry that holds
        // the text in any case, the third one. Ctrl+Q there does nothing.
        QVERIFY(m_session.focus(window->id));
        QVERIFY(m_session.click(window->id, QPoint(121 + (area->width() - 121) / 2, 12)));
        QVERIFY(m_session.type(QStringLiteral("DURAND")));
        QVERIFY(m_session.key(QStringLiteral("ctrl+q")));

        // Tab takes the focus on to the list, whose current entry the search chose: the space bar
        // ticks it, and the copy of the ticked entries shows which one it is.
        const auto box = program.pressForBox(*window, QStringLiteral("Tab space ctrl+alt+c"));
        QVERIFY2(box, program.describeWindows()); // also shows the program still runs after Ctrl+Q
        const auto clipboard = m_session.clipboard();
        QVERIFY2(clipboard, "nothing on the clipboard");
        QCOMPARE(*clipboard, QByteArray("marie.durand@exemple.com"));
        QCOMPARE(program.boxes().value(0).text,
                 QStringLiteral("1 adresses copiées dans le presse papier\r\n\r\nCTRL+V pour les coller"));
        QVERIFY(program.closeBox(*box));

        quitAndVerifySettings(m_session, program, *window);
    }

    // A folder where the settings file would be written: no write can replace it, root's neither.
    // Nothing is written, not even a temporary file beside the executable.
    void unwritableSettingsKeepTheWindowOpenOnce()
    {
        ProgramCopy program(m_session);
        const auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());
        QVERIFY(QDir().mkdir(program.settingsPath()));
        closeFailsOnceThenQuits(program, *window, QStringLiteral("Is a directory"), QStringLiteral("ctrl+q"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(folderEntries(program),
                 QStringList({QStringLiteral("Parvane"), QStringLiteral("Parvane.INI")}));
        QVERIFY(QDir(program.settingsPath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // Installed for all users, the program lies in a folder its user cannot write: the first
    // close shows the error box and keeps the window, the next one (Ctrl+Q, or the window
    // manager's close) ends the program, and the settings file keeps every byte it had. Run as a
    // user without root rights, since root writes through permissions.
    void aReadOnlyFolderStillLetsTheUserQuit_data()
    {
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QString>("secondClose");
        QTest::addRow("no window manager, Ctrl+Q") << false << QStringLiteral("ctrl+q");
        QTest::addRow("openbox, Ctrl+Q") << true << QStringLiteral("ctrl+q");
        QTest::addRow("openbox, Alt+F4") << true << QStringLiteral("alt+F4");
    }
    void aReadOnlyFolderStillLetsTheUserQuit()
    {
        QFETCH(bool, framed);
        QFETCH(QString, secondClose);
        XSession framedSession;
        if (framed)
            QVERIFY2(framedSession.start(XSession::WindowManager::Openbox),
                     qPrintable(framedSession.error()));
        const XSession &session = framed ? framedSession : m_session;
        ProgramCopy program(session);
        QVERIFY(program.isValid());
        const QByteArray settings = "[Parvane]\nForm1=100:80:616:433\n[CASES_A_COCHER]\nchk_AUTO=0\n";
        writeBytes(program.settingsPath(), settings);
        QVERIFY(program.makeReadOnlyForTheUser());
        const auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());

        closeFailsOnceThenQuits(program, *window, QStringLiteral("Permission denied"), secondClose);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(readBytes(program.settingsPath()), settings);
        QCOMPARE(folderEntries(program),
                 QStringList({QStringLiteral("Parvane"), QStringLiteral("Parvane.INI")}));
    }

    void replacedExecutableStillWritesBesideIt()
    {
        ProgramCopy program(m_session);
        const auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());

        // As a rebuild does: the running file is removed and a new one is written in its place.
        QVERIFY(program.replaceExecutable());
        quitAndVerifySettings(m_session, program, *window);
        if (!QTest::currentTestFailed())
            QCOMPARE(folderEntries(program),
                     QStringList({QStringLiteral("Parvane"), QStringLiteral("Parvane.INI")}));
    }
};

QTEST_GUILESS_MAIN(TestCloseWrites)
#include "tst_closewrites.moc"
