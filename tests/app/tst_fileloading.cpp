// How a file reaches the list: which paths count as existing files, a drop (cleared list, first
// path only, stored path, extraction), and the load at start from the argument or the stored path.
#include "checklistbox.h"
#include "checklistmodel.h"
#include "exception.h"
#include "fileloading.h"
#include "formfixture.h"
#include "listcommands.h"
#include "mq32_ini.h"
#include "systemerror.h"
#include "textencoding.h"
#include "textfixtures.h"
#include "workarea.h"

#include <cerrno>
#include <cstring>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// A line with two addresses and one without: extraction visibly changes the list.
const QByteArray kContacts = "Jean Dupont <jean@exemple.fr>, marie@exemple.fr\r\nsans adresse\r\n";
// What the list holds after a load without extraction: the two lines of kContacts with their CR LF
// ends removed.
const QStringList kContactLines = {"Jean Dupont <jean@exemple.fr>, marie@exemple.fr", "sans adresse"};
// What extraction makes of kContacts: the first line yields two tokens, the bracketed one keeping
// its angle brackets and the second losing the comma before it; the line without an at sign yields
// none.
const QStringList kContactAddresses = {"<jean@exemple.fr>", "marie@exemple.fr"};

// QFile::link makes a symbolic link whose target need not exist, which the dangling link and the
// two-link loop below rely on; [[nodiscard]] makes every caller check it, here through QVERIFY.
[[nodiscard]] bool makeLink(const QString &target, const QString &link)
{
    return QFile::link(target, link);
}

[[nodiscard]] QString importedPath(const FormFixture &fixture)
{
    return IniReadString(QStringLiteral("FICHIER"), QStringLiteral("IMPORT"), QStringLiteral("<none>"),
                         fixture.settingsPath());
}

// The error box's text for a file that cannot be opened, with the system's reason.
[[nodiscard]] QString openErrorText(const QString &path, int errorNumber)
{
    // The reason is the C library's text for errorNumber, decoded with the local 8-bit codec,
    // placed after the quoted path and followed by a period, so it matches the box only when the
    // same errno caused the failure.
    return QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2.")
        .arg(path, QString::fromLocal8Bit(std::strerror(errorNumber)));
}

} // namespace

// Each test that needs a form builds its own FormFixture, so settings files, dropped files and
// list state never carry over from one test to the next.
class TestFileLoading : public QObject
{
    Q_OBJECT

private:
    // Created once by initTestCase and filled with one path per kind; it is removed with the test
    // object.
    QTemporaryDir m_kinds; // one path of each kind for FileExists

    // Sets chk_AUTO's checked state directly, so the next drop or start runs with extraction on or
    // off as the row asks.
    void setAutomatic(FormFixture &fixture, bool on)
    {
        fixture.component<QAction>("chk_AUTO")->setChecked(on);
    }

private Q_SLOTS:
    // The ANSI code set is fixed so that ANSI decoding does not depend on the machine's locale,
    // and the work area comes from a fixed 1280 by 1024 source until cleanupTestCase resets it.
    void initTestCase()
    {
        TextEncoding::setAnsiCodeSetForTests("windows-1252");
        WorkArea::setSource([] { return QSize(1280, 1024); });

        QVERIFY(m_kinds.isValid());
        QDir dir(m_kinds.path());
        // The regular files, one with content and one empty, both of which count as existing.
        writeBytes(dir.filePath("fichier.txt"), "a\r\n");
        writeBytes(dir.filePath("vide.txt"), "");
        QVERIFY(dir.mkdir("dossier"));
        // One link to a file and a chain of two links, so that more than one level of links is
        // followed.
        QVERIFY(makeLink(dir.filePath("fichier.txt"), dir.filePath("lien")));
        QVERIFY(makeLink(dir.filePath("lien"), dir.filePath("lien de lien")));
        QVERIFY(makeLink(dir.filePath("dossier"), dir.filePath("lien dossier")));
        QVERIFY(makeLink(dir.filePath("absent.txt"), dir.filePath("lien mort")));
        // Two links naming each other: resolving either one never reaches a file.
        QVERIFY(makeLink(dir.filePath("boucle b"), dir.filePath("boucle a")));
        QVERIFY(makeLink(dir.filePath("boucle a"), dir.filePath("boucle b")));
        // mkfifo returns 0 on success; the pipe exists on disk but is not a regular file.
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath("tube")).constData(), 0600), 0);
    }
    void cleanupTestCase() { WorkArea::setSource({}); }

    void fileExistsOnlyForRegularFiles_data()
    {
        QTest::addColumn<QString>("name"); // in the temporary folder, or an absolute path
        QTest::addColumn<bool>("exists");
        QTest::addRow("regular file") << "fichier.txt" << true;
        QTest::addRow("empty file") << "vide.txt" << true;
        QTest::addRow("link to a file") << "lien" << true;
        QTest::addRow("link to a link to a file") << "lien de lien" << true;
        QTest::addRow("folder") << "dossier" << false;
        QTest::addRow("link to a folder") << "lien dossier" << false;
        QTest::addRow("named pipe") << "tube" << false;
        QTest::addRow("character device") << "/dev/null" << false;
        QTest::addRow("dangling link") << "lien mort" << false;
        QTest::addRow("link loop") << "boucle a" << false;
        QTest::addRow("missing") << "absent.txt" << false;
        QTest::addRow("empty path") << "" << false;
    }
    void fileExistsOnlyForRegularFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        // Relative names are joined to the temporary folder; absolute names such as /dev/null and
        // the empty name pass unchanged, since QDir::filePath with an empty name returns the
        // folder's own path and the empty row would then test a folder.
        const QString path =
            name.isEmpty() || name.startsWith('/') ? name : QDir(m_kinds.path()).filePath(name);
        QCOMPARE(FileExists(path), exists);
    }

    void dropLoadsAndExtractsWhileAutomatic_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("panel0");
        // With extraction the list holds the addresses and panel 0 shows their count, here 2.
        QTest::addRow("chk_AUTO checked") << true << kContactAddresses << "2 adresses";
        // Without extraction the lines stay and panel 0 stays empty.
        QTest::addRow("chk_AUTO unchecked") << false << kContactLines << "";
    }
    void dropLoadsAndExtractsWhileAutomatic()
    {
        QFETCH(bool, automatic);
        QFETCH(QStringList, entries);
        QFETCH(QString, panel0);
        FormFixture fixture;
        setAutomatic(fixture, automatic);
        // Entries and check marks of the former list go.
        fixture.list().listModel()->assign(toEntryList({"ancien", "autre"}));
        fixture.list().listModel()->setChecked(1, true);
        const QString path = fixture.filePath("contacts.txt");
        writeBytes(path, kContacts);

        // The fixture simulates a drop of these paths on the form.
        fixture.dropFiles({path});
        QCOMPARE(fixture.entries(), entries);
        QCOMPARE(fixture.list().listModel()->checkedCount(), 0);
        // An item index of -1 means no entry is current after the load.
        QCOMPARE(fixture.list().itemIndex(), -1);
        QCOMPARE(fixture.panelTexts().constFirst(), panel0);
        // The dropped path is what the settings file stores as the imported file.
        QCOMPARE(importedPath(fixture), path);
        // A successful drop opens no dialog of any kind.
        QVERIFY(fixture.dialogs().calls().isEmpty());
    }

    // The second and third paths are neither loaded nor stored: the entries and the stored path
    // both come from paths[0] only.
    void dropOfSeveralFilesLoadsOnlyTheFirst()
    {
        FormFixture fixture;
        setAutomatic(fixture, false);
        const QStringList paths = {fixture.filePath("un.txt"), fixture.filePath("deux.txt"),
                                   fixture.filePath("trois.txt")};
        writeBytes(paths[0], "premier\r\n");
        writeBytes(paths[1], "deuxième\r\n");
        writeBytes(paths[2], "troisième\r\n");
        fixture.dropFiles(paths);
        QCOMPARE(fixture.entries(), QStringList{"premier"});
        QCOMPARE(importedPath(fixture), paths[0]);
    }

    // The list is cleared before the load, which then fails: the list stays empty, keeps the
    // encoding of the file before, and the former stored path stays.
    void droppedFolderShowsTheOpenError()
    {
        FormFixture fixture;
        setAutomatic(fixture, false);
        const QString good = fixture.filePath("bon.txt");
        // A UTF-8 file with its mark: after this drop the list's encoding is UTF-8, which the
        // failing drop below must leave as it is.
        writeBytes(good, "\xEF\xBB\xBF"
                         "été\r\n");
        fixture.dropFiles({good});
        QCOMPARE(fixture.entries(), QStringList{"été"});
        // Extraction is turned on before the failing drop, so an empty panel 0 afterwards shows
        // that no extraction ran, not that it was off.
        setAutomatic(fixture, true);

        const QString folder = fixture.filePath("dossier");
        QVERIFY(QDir().mkdir(folder));
        // Opening a folder as a file fails with EISDIR, whose system text the error box must
        // carry.
        fixture.dropFiles({folder});
        const QList<FakeDialogs::Call> errors = fixture.dialogs().calls(FakeDialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].text, openErrorText(folder, EISDIR));
        // The error box has the form as its parent.
        QCOMPARE(errors[0].parent, &fixture.form());
        QCOMPARE(fixture.entries(), QStringList());
        QVERIFY(fixture.list().listModel()->encoding() == TextEncoding::utf8());
        QCOMPARE(fixture.panelTexts().constFirst(), QString()); // nothing extracted
        // The path is stored only after a successful load, so the good file's path is still the
        // stored one.
        QCOMPARE(importedPath(fixture), good);
    }

    // The load succeeded, the store did not: the lines stay, and nothing is extracted.
    void dropWhenTheSettingsCannotBeWritten()
    {
        FormFixture fixture;
        const QString path = fixture.filePath("contacts.txt");
        writeBytes(path, kContacts);
        // A folder stands where the settings file is written, so storing the path fails with
        // EISDIR.
        QVERIFY(QDir().mkdir(fixture.settingsPath())); // a folder where the settings file goes
        fixture.dropFiles({path});
        QCOMPARE(fixture.entries(), kContactLines);
        QCOMPARE(fixture.panelTexts().constFirst(), QString());
        const QList<FakeDialogs::Call> errors = fixture.dialogs().calls(FakeDialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        // The store failure's message uses systemErrorText for the reason and names the settings
        // path; it is the only error box shown.
        QCOMPARE(errors[0].text,
                 "Impossible d'écrire dans " + fixture.settingsPath() + ". " + systemErrorText(EISDIR) + ".");
    }

    // The load that "Extraire" follows at once leaves the list as the load and then the
    // extraction leave it, in every encoding: entries, their order, the kept encoding, none
    // checked or current.
    void loadThenExtractGivesWhatBothGive_data()
    {
        QTest::addColumn<QByteArray>("ansi");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("sorted");
        // Quoted fields with doubled quotes, a "To:" header, angle brackets, semicolons, an empty
        // line and a line without an address, so that many separators and empty results meet in
        // one file.
        const QByteArray csv = "\"Dupont, Jean\",\"jean@exemple.fr\",\"note: \"\"z@b\"\"\"\r\n"
                               "To: b@c, \"A B\" <a@b>;x@y\r\n\r\nsans\r\n";
        QTest::addRow("Windows-1252") << QByteArray("windows-1252") << csv << false;
        // Both models are sorted in this row, so the comparison covers the order that sorting
        // gives as well.
        QTest::addRow("Windows-1252, sorted list") << QByteArray("windows-1252") << csv << true;
        // A UTF-8 file with its mark and non-ASCII bytes around the at signs, separated by a
        // comma.
        QTest::addRow("UTF-8 with its mark")
            << QByteArray("windows-1252") << QByteArray("\xEF\xBB\xBF\xC3\xA9@x,\xCC\x81y@z\n") << false;
        // QByteArrayLiteral keeps the embedded zero bytes of the UTF-16 text, which a QByteArray
        // built from a plain C string would cut at the first zero.
        QTest::addRow("UTF-16 little-endian") << QByteArray("windows-1252")
                                              << QByteArrayLiteral("\xFF\xFE"
                                                                   "a\0@\0 \0b\0")
                                              << false;
        // For this row the ANSI code set is GB18030, so the file without a mark is read as
        // multi-byte ANSI.
        QTest::addRow("multi-byte ANSI code set, read and then extracted")
            << QByteArray("GB18030") << QByteArray("\x81\x40@a b@c\n") << false;
        QTest::addRow("no address") << QByteArray("windows-1252") << QByteArray("a b\r\n") << false;
        // An empty file gives no lines and so no addresses, and both paths must agree on that.
        QTest::addRow("empty file") << QByteArray("windows-1252") << QByteArray() << false;
    }
    void loadThenExtractGivesWhatBothGive()
    {
        QFETCH(QByteArray, ansi);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, sorted);
        // The code set applies to both paths of the comparison; it is set back to windows-1252 at
        // the end so later rows and tests see what initTestCase set.
        TextEncoding::setAnsiCodeSetForTests(ansi);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("contacts.txt"));
        writeBytes(path, bytes);

        // The reference: a plain load followed by a separate extraction on a fresh model.
        CheckListModel oneAfterTheOther;
        oneAfterTheOther.setSorted(sorted);
        loadTextFile(oneAfterTheOther, path);
        // replaceByAddresses returns the number of addresses it put in the list, the count
        // showAddresses must return too.
        const int expectedCount = replaceByAddresses(oneAfterTheOther);

        CheckListModel atOnce;
        atOnce.setSorted(sorted);
        // The combined path starts from a list with one old checked entry, which must not survive.
        atOnce.assign(toEntryList({QStringLiteral("ancien")}));
        atOnce.setChecked(0, true);
        // The file is read when the object is built, so a refused file throws here before any list
        // is touched.
        LoadThenExtract load(path);
        QCOMPARE(load.showAddresses(atOnce), expectedCount);
        QCOMPARE(toStringList(atOnce.entries()), toStringList(oneAfterTheOther.entries()));
        // After extraction the list's encoding is ANSI in every row, whatever the file's encoding
        // was.
        QVERIFY(atOnce.encoding() == TextEncoding::ansi());
        QCOMPARE(atOnce.checkedCount(), 0);
        TextEncoding::setAnsiCodeSetForTests("windows-1252");
    }

    // Where the step between fails, or the addresses are too many, the list shows the lines with
    // the file's encoding, as the load alone leaves it; too many lines are refused before the list
    // changes, as the load refuses them.
    void loadThenExtractFailsAsBothFail()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("contacts.txt"));
        // The UTF-8 mark makes the file's encoding UTF-8, different from the ANSI the list is set
        // to before each step, so a change of encoding can be seen.
        writeBytes(path, "\xEF\xBB\xBF" + kContacts);
        const QStringList lines = kContactLines;

        CheckListModel list;
        {
            LoadThenExtract load(path);
            // showLines puts the lines in the list without extracting.
            load.showLines(list);
            QCOMPARE(toStringList(list.entries()), lines);
            QVERIFY(list.encoding() == TextEncoding::utf8());
        }
        {
            // The list is reset to one ANSI entry so that the failed extraction visibly replaces
            // it.
            list.assign(toEntryList({QStringLiteral("ancien")}));
            list.setEncoding(TextEncoding::ansi());
            // The line limit stays at its maximum and the address limit is 1, below the file's
            // count.
            LoadThenExtract load(path, EntryList::kMaxEntries, 1); // two addresses
            // The capacity error still leaves the loaded lines, with the file's UTF-8 encoding.
            QVERIFY_THROWS_EXCEPTION(EListCapacityError, load.showAddresses(list));
            QCOMPARE(toStringList(list.entries()), lines);
            QVERIFY(list.encoding() == TextEncoding::utf8());
        }
        {
            list.assign(toEntryList({QStringLiteral("ancien")}));
            list.setEncoding(TextEncoding::ansi());
            // A line limit of 1 against the file's two lines: the constructor throws, so the list
            // and its encoding stay untouched.
            QVERIFY_THROWS_EXCEPTION(EListCapacityError, LoadThenExtract(path, 1)); // two lines
            QCOMPARE(toStringList(list.entries()), QStringList{QStringLiteral("ancien")});
            QVERIFY(list.encoding() == TextEncoding::ansi());
        }
    }

    // Dropped on a sorted list with "Extraction automatique" checked: the addresses come sorted.
    void dropWhileSortedGivesSortedAddresses()
    {
        FormFixture fixture;
        // The list is sorted before the drop; chk_AUTO is not set here, and the count in panel 0
        // shows that extraction ran.
        fixture.component<QAction>("SORT")->trigger();
        const QString path = fixture.filePath("contacts.txt");
        writeBytes(path, "zoe@x.fr\r\nBob@y.fr, alice@z.fr\r\n");
        fixture.dropFiles({path});
        // The order ignores case: "Bob" sorts between the lower-case "alice" and "zoe".
        QCOMPARE(fixture.entries(), QStringList({"alice@z.fr", "Bob@y.fr", "zoe@x.fr"}));
        QCOMPARE(fixture.panelTexts().constFirst(), QStringLiteral("3 adresses"));
    }

    void dropWhileSortedGivesSortedLines()
    {
        FormFixture fixture;
        setAutomatic(fixture, false);
        fixture.component<QAction>("SORT")->trigger();
        const QString path = fixture.filePath("fruits.txt");
        writeBytes(path, "cerise\r\nBanane\r\nabricot\r\n");
        fixture.dropFiles({path});
        QCOMPARE(fixture.entries(), QStringList({"abricot", "Banane", "cerise"}));
    }

    // Paths by role: "argument" and "stored" name files of their own; the others name what their
    // name says. The argument is never stored, and a start writes nothing at all.
    void loadAtStart_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("automatic"); // the stored state of chk_AUTO
        QTest::addColumn<QStringList>("entries");
        QTest::addRow("argument") << "argument"
                                  << "stored" << true << QStringList{"a@b.fr"};
        QTest::addRow("argument, not automatic") << "argument"
                                                 << "stored" << false << QStringList{"a@b.fr c"};
        // The link is followed to the argument file; nothing is stored.
        QTest::addRow("argument through a link") << "link"
                                                 << "" << true << QStringList{"a@b.fr"};
        // A given argument that is not a regular file loads nothing, even when the stored file
        // exists: the stored path is not tried.
        QTest::addRow("missing argument, stored file exists") << "missing"
                                                              << "stored" << true << QStringList{};
        QTest::addRow("argument names a folder") << "folder"
                                                 << "stored" << true << QStringList{};
        QTest::addRow("argument names a named pipe") << "fifo"
                                                     << "stored" << true << QStringList{};
        QTest::addRow("argument names a device") << "device"
                                                 << "stored" << true << QStringList{};
        QTest::addRow("argument is a dangling link") << "dangling"
                                                     << "stored" << true << QStringList{};
        // With no argument, the stored path is loaded.
        QTest::addRow("stored file") << ""
                                     << "stored" << true << QStringList{"x@y.fr"};
        QTest::addRow("stored file, not automatic") << ""
                                                    << "stored" << false << QStringList{"x@y.fr z"};
        QTest::addRow("stored path missing") << ""
                                             << "missing" << true << QStringList{};
        QTest::addRow("stored path names a folder") << ""
                                                    << "folder" << true << QStringList{};
        QTest::addRow("stored path names a named pipe") << ""
                                                        << "fifo" << true << QStringList{};
        QTest::addRow("nothing stored") << ""
                                        << "" << true << QStringList{};
    }
    void loadAtStart()
    {
        QFETCH(QString, argument);
        QFETCH(QString, stored);
        QFETCH(bool, automatic);
        QFETCH(QStringList, entries);

        // Start::Later keeps the form from starting until start() is called, so the files and the
        // settings can be written first.
        FormFixture fixture(FormFixture::Start::Later);
        writeBytes(fixture.filePath("argument.txt"), "a@b.fr c\r\n");
        writeBytes(fixture.filePath("stored.txt"), "x@y.fr z\r\n");
        QVERIFY(makeLink(fixture.filePath("argument.txt"), fixture.filePath("lien")));
        // "lien mort" names absent.txt, which is never created.
        QVERIFY(makeLink(fixture.filePath("absent.txt"), fixture.filePath("lien mort")));
        QVERIFY(QDir().mkdir(fixture.filePath("dossier")));
        QCOMPARE(mkfifo(QFile::encodeName(fixture.filePath("tube")).constData(), 0600), 0);
        // Paths by role; the roles "" and "device" are the only ones not inside the fixture's
        // folder, the first by being absent from the table.
        const QHash<QString, QString> paths = {{"argument", fixture.filePath("argument.txt")},
                                               {"stored", fixture.filePath("stored.txt")},
                                               {"link", fixture.filePath("lien")},
                                               {"missing", fixture.filePath("absent.txt")},
                                               {"folder", fixture.filePath("dossier")},
                                               {"fifo", fixture.filePath("tube")},
                                               {"device", "/dev/null"},
                                               {"dangling", fixture.filePath("lien mort")}};

        // The settings file is written by hand: chk_AUTO as 1 or 0 in CASES_A_COCHER, and IMPORT
        // in FICHIER only when the row names a stored path.
        QByteArray settings = "[CASES_A_COCHER]\nchk_AUTO=" + QByteArray(automatic ? "1" : "0") + "\n";
        if (!stored.isEmpty())
            settings += "[FICHIER]\nIMPORT=" + paths[stored].toUtf8() + "\n";
        writeBytes(fixture.settingsPath(), settings);

        // QHash::value returns an empty string for the role "", so an empty argument means that
        // none is given.
        fixture.start(paths.value(argument));
        QCOMPARE(fixture.entries(), entries);
        // Panel 0 shows a count only when extraction ran on a loaded list; for the row "argument"
        // one entry gives "1 adresses".
        const bool extracted = automatic && !entries.isEmpty();
        QCOMPARE(fixture.panelTexts().constFirst(),
                 extracted ? QStringLiteral("%1 adresses").arg(entries.size()) : QString());
        QVERIFY(fixture.dialogs().calls().isEmpty());
        QCOMPARE(readBytes(fixture.settingsPath()), settings);
    }

    // After a load or "Extraire" no entry is selected and none current, also once the list has
    // the focus: the first Down selects entry 0.
    void noEntryCurrentAfterALoad_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("first");
        // first is the text entry 0 must have once Down makes it current.
        QTest::addRow("start load, extracted") << "start" << true << kContactAddresses[0];
        QTest::addRow("start load, not extracted") << "start" << false << kContactLines[0];
        QTest::addRow("drop while the list has the focus") << "drop" << true << kContactAddresses[0];
        QTest::addRow("Extraire while the list has the focus") << "extract" << false << kContactAddresses[0];
    }
    void noEntryCurrentAfterALoad()
    {
        QFETCH(QString, how);
        QFETCH(bool, automatic);
        QFETCH(QString, first);
        FormFixture fixture(FormFixture::Start::Later);
        const QString path = fixture.filePath("contacts.txt");
        writeBytes(path, kContacts);
        writeBytes(fixture.settingsPath(),
                   "[CASES_A_COCHER]\nchk_AUTO=" + QByteArray(automatic ? "1" : "0") + "\n");
        // Only the "start" rows pass the file as the argument; the others start with an empty list
        // and load it through drops.
        fixture.start(how == QLatin1String("start") ? path : QString());
        QVERIFY(fixture.showActive());
        CheckListBox &list = fixture.list();
        // QTRY_COMPARE polls until the list has the focus, which arrives through the event loop
        // after the form is shown.
        QTRY_COMPARE(QApplication::focusWidget(), &list);
        if (how != QLatin1String("start")) {
            // An entry the user chose before: the new list has none current.
            fixture.dropFiles({path});
            // Entry 1 is made current so the second load has a current entry to clear.
            list.selectItem(1);
            if (how == QLatin1String("drop"))
                fixture.dropFiles({path});
            else
                QTest::keyClick(&list, Qt::Key_F5);
        }
        QVERIFY(!list.currentIndex().isValid());
        QCOMPARE(list.itemIndex(), -1);
        // Down from no current entry makes entry 0 current.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.itemIndex(), 0);
        QCOMPARE(list.itemText(0), first);
        // Panel 3 shows the current entry's text.
        QCOMPARE(fixture.panelTexts()[3], first);
    }
};

QTEST_MAIN(TestFileLoading)
#include "tst_fileloading.moc"
