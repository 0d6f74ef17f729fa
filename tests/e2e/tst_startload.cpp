// Starting the built program in a real X server: the caption, the file loaded at start (named on
// the command line, whatever the name looks like, or remembered in the settings), the copy of the list to the
// clipboard with its confirmation box, and a damaged stored geometry, whose error box shows before the
// window.
#include "executablefixture.h"
#include "programcopy.h"
#include "quitcheck.h"
#include "textfixtures.h"
#include "xsession.h"

#include <algorithm>
#include <QDir>
#include <QTest>
#include <QTimeZone>

namespace {

const QString kAddresses = QStringLiteral(PARVANE_TEST_DATA "/e2e/addresses.txt");

// The executable's copy is dated 5 March 2021 and the program runs in UTC with the C locale,
// whose date separator is "/".
const QString kCaption = QStringLiteral("PARVANE 1.21 | Quenlor ***{:-  | 05/03/2021");

// What "Extraire" keeps of addresses.txt: the tokens holding "@", whole and in order, the
// duplicate included.
const QStringList kExtracted = {
    QStringLiteral("<jeanne.dupont@exemple.fr>"), QStringLiteral("paul.martin@exemple.org"),
    QStringLiteral("marie.durand@exemple.com"),   QStringLiteral("<contact@exemple.net>;"),
    QStringLiteral("copie@exemple.net"),          QStringLiteral("Élodie Roux <elodie.roux@exemple.fr>"),
    QStringLiteral("paul.martin@exemple.org"),
};

// The lines of the fixture as they stand in the file (LF line ends, one after the last line).
QStringList fixtureLines()
{
    QStringList lines = QString::fromUtf8(readBytes(kAddresses)).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

// The whole list on the clipboard: every entry followed by CR LF.
QByteArray listText(const QStringList &entries)
{
    QByteArray text;
    for (const QString &entry : entries)
        text += entry.toUtf8() + "\r\n";
    return text;
}

ProgramCopy::Box copiedBox(qsizetype count)
{
    return {
        QStringLiteral("none"), ProgramCopy::kTitle,
        QStringLiteral("%1 adresses copiées dans le presse papier\r\n\r\nCTRL+V pour les coller").arg(count)};
}

} // namespace

class TestStartLoad : public QObject
{
    Q_OBJECT

private:
    XSession m_session;

    // A copy of the program dated as the caption expects, with these settings (none when empty).
    static bool prepare(const ProgramCopy &program, const QByteArray &settings)
    {
        if (!program.isValid() ||
            !ExecutableFixture::setLastWriteTime(
                program.executablePath(), QDateTime(QDate(2021, 3, 5), QTime(12, 0), QTimeZone::utc())))
            return false;
        if (!settings.isEmpty())
            writeBytes(program.settingsPath(), settings);
        return true;
    }

    // Ctrl+Shift+C in the list: the whole list goes to the clipboard, and the confirmation box,
    // the program's next box, says how many entries; Enter closes it.
    void verifyCopyOfTheList(const ProgramCopy &program, const XSession::Window &window,
                             const QStringList &entries) const
    {
        const qsizetype shownBefore = program.boxes().size();
        const auto box = program.pressForBox(window, QStringLiteral("ctrl+shift+c"));
        QVERIFY2(box, program.describeWindows());
        QCOMPARE(box->title, ProgramCopy::kTitle);
        const auto clipboard = m_session.clipboard();
        QVERIFY2(clipboard, "nothing on the clipboard");
        QCOMPARE(*clipboard, listText(entries));
        QCOMPARE(program.boxes().mid(shownBefore), QList<ProgramCopy::Box>{copiedBox(entries.size())});
        QVERIFY(program.closeBox(*box));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_session.start(), qPrintable(m_session.error())); }

    void startLoadsTheFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("storedAuto");
        QTest::addColumn<QString>("storedImport");
        // Written into the program's folder, the current one, under the first argument's name.
        QTest::addColumn<QByteArray>("argumentFile");

        // First start: no settings file; the argument's file is extracted at once and never stored.
        QTest::addRow("argument, first start")
            << QStringList{kAddresses} << QByteArray() << kExtracted << QStringLiteral("1")
            << ProgramCopy::kMissing << QByteArray();
        // No argument: the remembered file, loaded and, with automatic extraction off, left as it is.
        QTest::addRow("remembered file, automatic extraction off")
            << QStringList()
            << QByteArray("[FICHIER]\nIMPORT=" + kAddresses.toUtf8() + "\n[CASES_A_COCHER]\nchk_AUTO=0\n")
            << fixtureLines() << QStringLiteral("0") << kAddresses << QByteArray();

        // The first argument is the program's own, whatever it looks like, Qt's options too: the
        // file it names is loaded; when there is none, nothing is, and not the remembered file.
        const QByteArray remembered = "[FICHIER]\nIMPORT=" + kAddresses.toUtf8() + "\n";
        const QByteArray named = "Jean <jean@exemple.fr>, autre\n";
        const QStringList jean = {QStringLiteral("<jean@exemple.fr>")};
        QTest::addRow("-reverse names a file")
            << QStringList{"-reverse"} << remembered << jean << QStringLiteral("1") << kAddresses << named;
        QTest::addRow("-stylesheet names a file") << QStringList{"-stylesheet", "-reverse"} << remembered
                                                  << jean << QStringLiteral("1") << kAddresses << named;
        QTest::addRow("-reverse names no file") << QStringList{"-reverse"} << remembered << QStringList()
                                                << QStringLiteral("1") << kAddresses << QByteArray();
        for (const QStringList &option :
             {QStringList{"-style", "fusion"}, QStringList{"-platform", "offscreen"},
              QStringList{"-display", ":0"}, QStringList{"-qwindowgeometry", "10x10"}})
            QTest::addRow("%s names no file", qPrintable(option[0]))
                << option << remembered << QStringList() << QStringLiteral("1") << kAddresses << QByteArray();
    }

    void startLoadsTheFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, entries);
        QFETCH(QString, storedAuto);
        QFETCH(QString, storedImport);
        QFETCH(QByteArray, argumentFile);

        ProgramCopy program(m_session);
        QVERIFY(prepare(program, settings));
        if (!argumentFile.isEmpty())
            writeBytes(QDir(program.folder()).filePath(arguments.first()), argumentFile);
        const auto window = program.startMainWindow(arguments);
        QVERIFY2(window, program.describeWindows());
        QCOMPARE(window->title, kCaption);
        // The list has the focus when the window first becomes active: its copy key works there.
        verifyCopyOfTheList(program, *window, entries);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(program.pressIn(*window, QStringLiteral("ctrl+q")));
        QCOMPARE(program.waitForExit(), 0);
        QCOMPARE(program.storedSetting(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_AUTO")),
                 storedAuto);
        QCOMPARE(program.storedSetting(QStringLiteral("FICHIER"), QStringLiteral("IMPORT")), storedImport);
    }

    void damagedGeometryShowsItsErrorBeforeTheWindow()
    {
        // The geometry fails before the check item is restored and before anything is loaded:
        // chk_AUTO keeps its layout state and the argument's file is not loaded.
        ProgramCopy program(m_session);
        QVERIFY(prepare(program, "[Parvane]\nForm1=abc:10:600:400\n[CASES_A_COCHER]\nchk_AUTO=0\n"));
        QVERIFY(program.start({kAddresses}));

        const auto error = program.waitForBox();
        QVERIFY2(error, program.describeWindows());
        QCOMPARE(error->title, ProgramCopy::kTitle);
        // The window itself shows only once FormCreate is over.
        const QList<XSession::Window> shown = program.windows();
        QVERIFY2(std::all_of(shown.begin(), shown.end(), [](const XSession::Window &w) { return w.dialog; }),
                 program.describeWindows());
        QCOMPARE(program.boxes(),
                 QList<ProgramCopy::Box>({{QStringLiteral("critical"), ProgramCopy::kTitle,
                                           QStringLiteral("''abc'' n'est pas une valeur entière valide.")}}));
        QVERIFY(program.closeBox(*error));

        const auto window = program.waitForMainWindow();
        QVERIFY2(window, program.describeWindows());
        QCOMPARE(window->title, kCaption);
        verifyCopyOfTheList(program, *window, {});
        if (QTest::currentTestFailed())
            return;

        // A fresh geometry replaces the damaged one.
        quitAndVerifySettings(m_session, program, *window);
    }
};

QTEST_GUILESS_MAIN(TestStartLoad)
#include "tst_startload.moc"
