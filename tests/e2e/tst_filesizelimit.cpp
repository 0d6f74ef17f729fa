// The built program under a file-size limit (RLIMIT_FSIZE, as prlimit or a quota-like limit sets
// it), started with SIGXFSZ at its default action, which ends a process whose write passes the
// limit. A save and a settings write past the limit fail with the system's reason in the error
// box, and the program goes on with its list; the former files keep every byte. Root is bound by
// the limit as anyone.
#include "programcopy.h"
#include "textfixtures.h"
#include "xsession.h"

#include <cerrno>
#include <cstring>
#include <QDir>
#include <QTest>

namespace {

constexpr quint64 kLimit = 16 * 1024;

} // namespace

class TestFileSizeLimit : public QObject
{
    Q_OBJECT

private:
    XSession m_session;

    // Waits until the program has shown `count` message boxes; the last one's window.
    [[nodiscard]] std::optional<XSession::Window> waitForBoxNumber(const ProgramCopy &program, int count)
    {
        if (!XSession::pollUntil([&] { return program.boxes().size() >= count || !program.isRunning(); }))
            return std::nullopt;
        return program.isRunning() ? program.waitForBox() : std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_session.start(), qPrintable(m_session.error())); }

    void writesPastTheLimitShowTheErrorAndTheProgramGoesOn()
    {
        ProgramCopy program(m_session);
        QVERIFY(program.isValid());
        // Settings twice as large as the limit, so that any rewrite of them passes it.
        QByteArray settings = "[Autre]\r\n";
        for (int i = 0; settings.size() <= qsizetype(2 * kLimit); ++i)
            settings += "cle" + QByteArray::number(i) + "=" + QByteArray(100, 'x') + "\r\n";
        writeBytes(program.settingsPath(), settings);
        // A list whose save passes the limit too. The save dialog opens in the program's working
        // folder, its own, and proposes ADRESSES.TXT there.
        QByteArray addresses;
        for (int i = 0; addresses.size() <= qsizetype(2 * kLimit); ++i)
            addresses +=
                "Contact " + QByteArray::number(i) + " <adresse" + QByteArray::number(i) + "@exemple.fr>\r\n";
        const QString source = program.folder() + "/contacts.txt";
        writeBytes(source, addresses);
        const QString saved = program.folder() + "/ADRESSES.TXT";
        const QByteArray former = "ancienne liste\r\n";
        writeBytes(saved, former);

        program.setFileSizeLimit(kLimit);
        const auto window = program.startMainWindow({source});
        QVERIFY2(window, program.describeWindows());

        // "Enregistrer ..." from the list's context menu, opened with the keyboard's menu key; the
        // name the dialog proposes is taken with Enter.
        QVERIFY(program.pressIn(*window, QStringLiteral("Menu")));
        QVERIFY(XSession::pollUntil([&] { return program.windows().size() > 1; }));
        QVERIFY(m_session.key(QStringLiteral("Down Down Return")));
        const auto dialog = program.waitForBox();
        QVERIFY2(dialog, program.describeWindows());
        QCOMPARE(dialog->title, QStringLiteral("Enregistrer la liste des Adresses"));
        QVERIFY(program.pressIn(*dialog, QStringLiteral("Return")));
        QVERIFY(m_session.waitUntilGone(program.processId(), dialog->id));

        const auto saveError = waitForBoxNumber(program, 1);
        QVERIFY2(saveError, program.describeWindows());
        QCOMPARE(program.boxes().value(0),
                 (ProgramCopy::Box{QStringLiteral("critical"), ProgramCopy::kTitle,
                                   QStringLiteral("Impossible d'écrire dans le fichier \"%1\". %2.")
                                       .arg(saved, QString::fromLocal8Bit(std::strerror(EFBIG)))}));
        QCOMPARE(readBytes(saved), former);
        QVERIFY(program.closeBox(*saveError));

        // Quitting writes the settings: past the limit too, so the window stays.
        const auto settingsError = program.pressForBox(*window, QStringLiteral("ctrl+q"));
        QVERIFY2(settingsError, program.describeWindows());
        QCOMPARE(program.boxes().value(1),
                 (ProgramCopy::Box{
                     QStringLiteral("critical"), ProgramCopy::kTitle,
                     QStringLiteral("Impossible d'écrire dans %1. %2.")
                         .arg(program.settingsPath(), QString::fromLocal8Bit(std::strerror(EFBIG)))}));
        QVERIFY(program.closeBox(*settingsError));
        QVERIFY(program.isRunning());
        QCOMPARE(readBytes(program.settingsPath()), settings);
        QCOMPARE(QDir(program.folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({"ADRESSES.TXT", "Parvane", "Parvane.INI", "contacts.txt"}));

        // Once that error has been shown, the next request quits, the settings left as they were.
        QVERIFY2(program.waitForMainWindow(), program.describeWindows());
        QVERIFY(program.pressIn(*window, QStringLiteral("ctrl+q")));
        QCOMPARE(program.waitForExit(), 0);
        QCOMPARE(readBytes(program.settingsPath()), settings);
    }
};

QTEST_GUILESS_MAIN(TestFileSizeLimit)
#include "tst_filesizelimit.moc"
