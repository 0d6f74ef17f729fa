// The commands on the whole list: "Extraire" (the list replaced, panel 0), the two copies
// (clipboard text, count and message), the sort, and the save (dialog, bytes per encoding,
// cancel, failures).
#include "applicationtitle.h"
#include "checklistbox.h"
#include "checklistmodel.h"
#include "exception.h"
#include "formfixture.h"
#include "listcommands.h"
#include "textencoding.h"
#include "textfile.h"
#include "textfixtures.h"
#include "workarea.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QTest>

namespace {

// QString::arg with an int uses no locale grouping, so 1234 shows as "1234"; the word stays plural
// for a count of 1.
[[nodiscard]] QString confirmation(int count)
{
    return QStringLiteral("%1 adresses copiées dans le presse papier\r\n\r\nCTRL+V pour les coller")
        .arg(count);
}

} // namespace

// init builds a new shown form before each test and cleanup destroys it, so no list, clipboard
// message or dialog record crosses tests.
class TestListCommands : public QObject
{
    Q_OBJECT

private:
    // Built in init and reset in cleanup; every helper below dereferences it, so they work only
    // within a test.
    std::unique_ptr<FormFixture> m_fixture;

    FormFixture &fixture() { return *m_fixture; }
    CheckListModel &model() { return *fixture().list().listModel(); }
    void trigger(const char *name) { fixture().component<QAction>(name)->trigger(); }

    // Replaces the entries straight in the model, with no file, drop or extraction.
    void setEntries(const QStringList &texts) { model().assign(toEntryList(texts)); }

    // The file's lines in the list as a drop loads them, not extracted.
    void loadWithoutExtraction(const QByteArray &bytes)
    {
        // Extraction is turned off before the drop, so the file's lines stay as loaded.
        fixture().component<QAction>("chk_AUTO")->setChecked(false);
        const QString path = fixture().filePath("source.txt");
        writeBytes(path, bytes);
        fixture().dropFiles({path});
    }

    // A user's click on the entry and the space bar on it: panels 1 and 3, then panel 2.
    void userSelectsAndTicks(int row)
    {
        CheckListBox &list = fixture().list();
        // Clicking the centre of the row's rectangle in the viewport makes it current, as a user's
        // click would; the space bar then toggles its check mark.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(model().index(row)).center());
        QTest::keyClick(&list, Qt::Key_Space);
    }

    // With other than one call, the result carries the count in its text and no parent, so the
    // next QCOMPARE fails showing how many calls there were instead of reading past an empty list.
    [[nodiscard]] FakeDialogs::Call onlyCall(FakeDialogs::Kind kind)
    {
        const QList<FakeDialogs::Call> calls = fixture().dialogs().calls(kind);
        if (calls.size() != 1)
            return {kind, nullptr, QStringLiteral("<%1 calls>").arg(calls.size()), {}, {}, {}};
        return calls.constFirst();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TextEncoding::setAnsiCodeSetForTests("windows-1252");
        WorkArea::setSource([] { return QSize(1280, 1024); });
        // A grouped or localised count would show here as "1 234".
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    void cleanupTestCase()
    {
        WorkArea::setSource({});
        // Restores the C locale that the French default replaced for this test case.
        QLocale::setDefault(QLocale::c());
    }
    void init()
    {
        m_fixture = std::make_unique<FormFixture>();
        QVERIFY(fixture().showActive());
    }
    void cleanup() { m_fixture.reset(); }

    void extractionReplacesTheList_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("panel0");
        // Duplicates are kept, within an entry and across entries: 1 plus 2 gives 3.
        QTest::addRow("duplicates kept")
            << QStringList{"a@b", "a@b, a@b"} << QStringList{"a@b", "a@b", "a@b"} << "3 adresses";
        QTest::addRow("list order kept")
            << QStringList{"x", "y@z, w@v", "u@t"} << QStringList{"y@z", "w@v", "u@t"} << "3 adresses";
        // The parentheses stay part of the token.
        QTest::addRow("one, no singular")
            << QStringList{"Contact (a@b)"} << QStringList{"(a@b)"} << "1 adresses";
        QTest::addRow("no address") << QStringList{"Paris", "Lyon"} << QStringList{} << "0 adresses";
        QTest::addRow("empty list") << QStringList{} << QStringList{} << "0 adresses";
        // 1234 entries of one address each: the count is large enough that a grouped number would
        // differ.
        const QStringList many(1234, QStringLiteral("n@x"));
        QTest::addRow("no grouping") << many << many << "1234 adresses";
    }
    void extractionReplacesTheList()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, addresses);
        QFETCH(QString, panel0);
        setEntries(entries);
        trigger("Extract");
        QCOMPARE(fixture().entries(), addresses);
        QCOMPARE(fixture().panelTexts().constFirst(), panel0);
        QVERIFY(fixture().dialogs().calls().isEmpty());
    }

    // No entry checked or selected afterwards; panels 1 to 3 keep what the user's last click
    // and tick wrote, panel 2 the old count.
    void extractionLeavesNothingCheckedOrSelected()
    {
        setEntries({"Jean <j@x.fr>", "m@y.fr, n@z.fr", "rien"});
        userSelectsAndTicks(1);
        // Before extraction: click and tick on entry 1 filled panels 1 to 3, and panel 0 is still
        // empty.
        QCOMPARE(fixture().panelTexts(), QStringList({"", "1", "1", "m@y.fr, n@z.fr"}));
        trigger("Extract");
        QCOMPARE(fixture().entries(), QStringList({"<j@x.fr>", "m@y.fr", "n@z.fr"}));
        QCOMPARE(model().checkedCount(), 0);
        QCOMPARE(fixture().list().itemIndex(), -1);
        // Extraction writes panel 0 only.
        QCOMPARE(fixture().panelTexts(), QStringList({"3 adresses", "1", "1", "m@y.fr, n@z.fr"}));
    }

    void extractionWhileSortedGivesSortedAddresses()
    {
        // Sorted before extraction, the addresses come sorted with case ignored, and the duplicate
        // z@x appears twice.
        setEntries({"z@x, B@x", "a@x z@x"});
        trigger("SORT");
        trigger("Extract");
        QCOMPARE(fixture().entries(), QStringList({"a@x", "B@x", "z@x", "z@x"}));
    }

    // The tokens are gathered before the list is touched: a failure leaves it as it was.
    void failedExtractionLeavesTheListAsItWas()
    {
        // A model alone, without a form, so the capacity limit can be passed directly.
        CheckListModel list;
        list.assign(toEntryList({"a@b c@d", "e@f"}));
        list.setChecked(1, true);
        list.setEncoding(TextEncoding::utf16LE());
        try {
            // A limit of 2 against three addresses: the call throws before the list changes.
            replaceByAddresses(list, 2);
            QFAIL("no exception");
        } catch (const EListCapacityError &error) {
            QCOMPARE(error.message(), QStringLiteral("Impossible d'insérer une ligne"));
        }
        QCOMPARE(toStringList(list.entries()), QStringList({"a@b c@d", "e@f"}));
        QVERIFY(list.isChecked(1));
        QVERIFY(list.encoding() == TextEncoding::utf16LE());
        // A limit equal to the count is accepted: the limit is inclusive.
        QCOMPARE(replaceByAddresses(list, 3), 3);
    }

    void copyPutsTheWholeListOnTheClipboard_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addRow("two entries") << QStringList{"Lyon", "Paris"} << "Lyon\r\nParis\r\n";
        QTest::addRow("one entry") << QStringList{"seul@x.fr"} << "seul@x.fr\r\n";
        QTest::addRow("empty entry") << QStringList{"", "b"} << "\r\nb\r\n";
        QTest::addRow("empty list") << QStringList{} << "";
    }
    void copyPutsTheWholeListOnTheClipboard()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        setEntries(entries);
        // What the clipboard held before goes, in every format.
        auto *former = new QMimeData;
        // A private format as well as text, so a copy that only replaced the text part would be
        // seen.
        former->setData(QStringLiteral("application/x-parvane-avant"), "avant");
        former->setText(QStringLiteral("avant"));
        QGuiApplication::clipboard()->setMimeData(former);

        trigger("COPY");
        const QMimeData *held = QGuiApplication::clipboard()->mimeData();
        // Every entry, the last included, is followed by CR LF; an empty list gives empty text.
        QCOMPARE(held->text(), text);
        QVERIFY(!held->hasFormat(QStringLiteral("application/x-parvane-avant")));
        const FakeDialogs::Call message = onlyCall(FakeDialogs::Kind::Message);
        QCOMPARE(message.caption, applicationTitle());
        // The count in the message is the number of entries, empty ones included.
        QCOMPARE(message.text, confirmation(int(entries.size())));
        QCOMPARE(message.parent, &fixture().form());
    }

    void copyPutsTheCheckedEntriesOnTheClipboard_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QString>("text");
        QTest::addRow("entries 1 and 3 of five")
            << QStringList{"e0", "e1", "e2", "e3", "e4"} << QList<int>{1, 3} << "e1\r\ne3";
        QTest::addRow("none checked") << QStringList{"e0", "e1"} << QList<int>{} << "";
        QTest::addRow("exactly one") << QStringList{"e0", "e1"} << QList<int>{0} << "e0";
        // A checked empty entry adds nothing at the start, but between two others it gives an
        // empty line.
        QTest::addRow("empty entry first") << QStringList{"", "x"} << QList<int>{0, 1} << "x";
        QTest::addRow("empty entry between")
            << QStringList{"x", "", "y"} << QList<int>{0, 1, 2} << "x\r\n\r\ny";
    }
    void copyPutsTheCheckedEntriesOnTheClipboard()
    {
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, checked);
        QFETCH(QString, text);
        setEntries(entries);
        for (int row : checked)
            model().setChecked(row, true);
        // The last entry is made current, so a copy that took the current entry would show in the
        // text.
        fixture().list().selectItem(int(entries.size()) - 1); // the current entry plays no part
        // Text set before, so that a copy leaving the clipboard unchanged would fail.
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));

        trigger("mnu_COPYSEL");
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        const FakeDialogs::Call message = onlyCall(FakeDialogs::Kind::Message);
        QCOMPARE(message.caption, applicationTitle());
        // The count is of checked entries, empty ones included: the "empty entry first" row
        // reports 2 while its text holds one line.
        QCOMPARE(message.text, confirmation(int(checked.size())));
    }

    // The entries' check marks move with them; the current position stays the same index.
    void sortOrdersTheList()
    {
        setEntries({"cerise", "Banane", "abricot"});
        // "cerise" is checked at row 0 and must still be checked at row 2 after the sort.
        model().setChecked(0, true);
        fixture().list().selectItem(2);
        trigger("SORT");
        QCOMPARE(fixture().entries(), QStringList({"abricot", "Banane", "cerise"}));
        QVERIFY(model().isChecked(2));
        QCOMPARE(model().checkedCount(), 1);
        QCOMPARE(fixture().list().itemIndex(), 2);
        QVERIFY(fixture().list().isSorted());
        // Sorting writes none of the panels.
        QCOMPARE(fixture().panelTexts(), QStringList({"", "", "", ""}));
        // Sorting a sorted list again keeps the order and opens no dialog.
        trigger("SORT");
        QCOMPARE(fixture().entries(), QStringList({"abricot", "Banane", "cerise"}));
        QVERIFY(fixture().dialogs().calls().isEmpty());
    }

    void saveWritesTheKeptEncoding_data()
    {
        // With nothing loaded, the fixture's own empty list is saved, giving an empty file.
        QTest::addColumn<QByteArray>("loaded"); // empty: nothing loaded
        QTest::addColumn<bool>("extract");
        QTest::addColumn<QByteArray>("saved");
        QTest::addRow("nothing loaded") << QByteArray() << false << QByteArray();
        // The file has no final CR LF, but the save ends every line with one.
        QTest::addRow("ANSI") << QByteArray("a\r\nb") << false << QByteArray("a\r\nb\r\n");
        QTest::addRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9@x.fr\r\n") << false
                                             << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9@x.fr\r\n");
        // Extraction leaves an ANSI list, so it is saved in windows-1252 bytes without the UTF-8
        // mark.
        QTest::addRow("UTF-8 with its mark, extracted")
            << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9@x.fr nom\r\n") << true
            << QByteArray("\xE9t\xE9@x.fr\r\n");
        // A file of the mark alone gives no lines and is saved as the mark alone.
        QTest::addRow("mark alone") << QByteArray("\xEF\xBB\xBF") << false << QByteArray("\xEF\xBB\xBF");
        // The explicit length keeps the zero bytes, which a plain C string would end at.
        QTest::addRow("UTF-16 LE") << QByteArray("\xFF\xFE"
                                                 "a\0\r\0\n\0b\0",
                                                 10)
                                   << false
                                   << QByteArray("\xFF\xFE"
                                                 "a\0\r\0\n\0b\0\r\0\n\0",
                                                 14);
        // What the ANSI code page cannot hold is not turned into other characters: such a list is
        // saved in UTF-8 with its mark, or, for a stray surrogate, in UTF-16.
        QTest::addRow("Cyrillic, extracted: UTF-8 instead")
            << "\xEF\xBB\xBF" + QStringLiteral("Пётр <пётр@пример.рф>\r\n").toUtf8() << true
            << "\xEF\xBB\xBF" + QStringLiteral("<пётр@пример.рф>\r\n").toUtf8();
        QTest::addRow("stray surrogate, extracted: UTF-16 instead") << QByteArray("\xFF\xFE"
                                                                                  "a\0\x00\xD8@\0b\0 \0c\0",
                                                                                  14)
                                                                    << true
                                                                    << QByteArray("\xFF\xFE"
                                                                                  "a\0\x00\xD8@\0b\0\r\0\n\0",
                                                                                  14);
    }
    void saveWritesTheKeptEncoding()
    {
        QFETCH(QByteArray, loaded);
        QFETCH(bool, extract);
        QFETCH(QByteArray, saved);
        if (!loaded.isEmpty())
            loadWithoutExtraction(loaded);
        if (extract)
            trigger("Extract");
        const QString path = fixture().filePath("ADRESSES.TXT");
        // The fake dialog returns this path as the user's choice.
        fixture().dialogs().setSaveFileName(path);

        trigger("Enregistrer1");
        // Exactly one save dialog, with the caption, proposed name, default extension and parent
        // below.
        const FakeDialogs::Call dialog = onlyCall(FakeDialogs::Kind::SaveFileName);
        QCOMPARE(dialog.caption, QStringLiteral("Enregistrer la liste des Adresses"));
        QCOMPARE(dialog.proposedName, QStringLiteral("ADRESSES"));
        QCOMPARE(dialog.defaultExtension, QStringLiteral("TXT"));
        QCOMPARE(dialog.parent, &fixture().form());
        QCOMPARE(readBytes(path), saved);
        QVERIFY(fixture().dialogs().calls(FakeDialogs::Kind::Error).isEmpty());

        // The encoding written is the list's from now on, and a later save writes the same bytes.
        QVERIFY(model().encoding() == TextFile::load(path).encoding);
        const QString again = fixture().filePath("ENCORE.TXT");
        fixture().dialogs().setSaveFileName(again);
        trigger("Enregistrer1");
        QCOMPARE(readBytes(again), saved);
    }

    void cancelledSaveWritesNothing()
    {
        setEntries({"a"});
        // The folder's entries before the cancelled save, to show that no file appears.
        const QStringList before =
            QDir(fixture().filePath(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // std::nullopt stands for a dialog the user cancelled.
        fixture().dialogs().setSaveFileName(std::nullopt);
        trigger("Enregistrer1");
        QCOMPARE(fixture().dialogs().calls(FakeDialogs::Kind::SaveFileName).size(), 1);
        // The dialog is the only call: no error box and no message.
        QCOMPARE(fixture().dialogs().calls().size(), 1);
        QCOMPARE(QDir(fixture().filePath(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // The dialog adds the default extension to a name typed without one; each save proposes
    // ADRESSES again, and an existing file is replaced without a question.
    void everySaveProposesAdressesAndReplacesWithoutAsking()
    {
        setEntries({"a", "b"});
        const QString typed = fixture().filePath("LISTE.TXT");
        // Content longer than the list's, so equal bytes afterwards show the file was truncated,
        // not written over in place.
        writeBytes(typed, "un contenu plus long que la liste\r\n");
        fixture().dialogs().setSaveFileName(typed);
        trigger("Enregistrer1");
        QCOMPARE(readBytes(typed), QByteArray("a\r\nb\r\n"));
        trigger("Enregistrer1");
        const QList<FakeDialogs::Call> dialogs = fixture().dialogs().calls(FakeDialogs::Kind::SaveFileName);
        QCOMPARE(dialogs.size(), 2);
        QCOMPARE(dialogs[1].proposedName, QStringLiteral("ADRESSES"));
        QCOMPARE(dialogs[1].defaultExtension, QStringLiteral("TXT"));
        // Two save dialogs and nothing else: no question before replacing.
        QCOMPARE(fixture().dialogs().calls().size(), 2);
    }

    // A folder stands where the file would be written: refused for root too.
    void saveOverAFolderShowsTheError()
    {
        setEntries({"a@b"});
        const QString path = fixture().filePath("ADRESSES.TXT");
        // A folder at the chosen path, with a file inside that must survive the failed save.
        QVERIFY(QDir().mkdir(path));
        writeBytes(path + "/dedans.txt", "garde");
        fixture().dialogs().setSaveFileName(path);
        trigger("Enregistrer1");
        const FakeDialogs::Call error = onlyCall(FakeDialogs::Kind::Error);
        // Only the start is compared, since the system's reason follows; qPrintable shows the
        // whole text on failure.
        QVERIFY2(error.text.startsWith("Impossible de créer le fichier \"" + path + "\". "),
                 qPrintable(error.text));
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(readBytes(path + "/dedans.txt"), QByteArray("garde"));
    }
};

QTEST_MAIN(TestListCommands)
#include "tst_listcommands.moc"
