/*
 * Tests CheckListModel without a view. The cases cover: replacing entries in one reset, two-state
 * marks per row, texts built from the checked or all entries with CRLF breaks, sorting that
 * carries marks with their rows, bounded display text, and type-ahead matching. Sort order is
 * checked against QCollator: collationOrder, run on one or several threads, must give exactly the
 * stable order of Qt's case-insensitive sort keys for listCollationLocale. CollationLocale sets
 * that locale for a single test through QLocale::setDefault. Entries go in as an EntryList from
 * toEntryList or append, and come back through entries() converted by toStringList.
 */
#include "checklistmodel.h"
#include "collationorder.h"
#include "textfixtures.h"

#include <numeric>
#include <QCollator>
#include <QSignalSpy>
#include <QTest>
#include <random>

using namespace Qt::StringLiterals;

namespace {
QStringList texts(const CheckListModel &model)
{
    return toStringList(model.entries());
}

// Row numbers with a set mark, in ascending order; empty when none is checked.
QList<int> checkedRows(const CheckListModel &model)
{
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.isChecked(row))
            rows.append(row);
    }
    return rows;
}

// The order Qt's own case-insensitive collator gives for the list's locale, by a plain stable
// sort: what collationOrder must match.
std::vector<std::uint32_t> qtCollatorOrder(const QStringList &texts)
{
    QCollator collator(listCollationLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    for (const QString &text : texts)
        keys.push_back(collator.sortKey(text));
    std::vector<std::uint32_t> order(std::size_t(texts.size()));
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

// Makes `name` the locale whose collation the list follows, for one test; the C locale stands
// for a C or POSIX environment.
class CollationLocale
{
public:
    // The destructor puts back the system locale, not whatever default was set before. Copying is
    // deleted so that one scope restores it exactly once.
    explicit CollationLocale(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~CollationLocale() { QLocale::setDefault(QLocale::system()); }
    CollationLocale(const CollationLocale &) = delete;
    CollationLocale &operator=(const CollationLocale &) = delete;
};
} // namespace

class TestCheckListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The first assign and the tick on row 1 set up state to be replaced. The second assign must
    // arrive as exactly one modelReset, with no rowsInserted, and the old marks go with the old
    // rows.
    void assignReplacesEverythingInOneReset()
    {
        CheckListModel model;
        model.assign(toEntryList({u"a"_s, u"b"_s}));
        model.setChecked(1, true);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.assign(toEntryList({u"c"_s, u"d"_s, u"e"_s}));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(texts(model), QStringList({u"c"_s, u"d"_s, u"e"_s}));
        QCOMPARE(checkedRows(model), QList<int>());
        QCOMPARE(model.entries().size(), 3);
    }

    // A new model reports the ansi encoding. clear empties rows and marks but keeps the encoding
    // set before it.
    void clearKeepsTheEncoding()
    {
        CheckListModel model;
        QCOMPARE(model.encoding(), TextEncoding::ansi());
        model.setEncoding(TextEncoding::utf16LE());
        model.assign(toEntryList({u"a"_s}));
        model.setChecked(0, true);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.checkedCount(), 0);
        QCOMPARE(model.encoding(), TextEncoding::utf16LE());
    }

    // Rows are checkable with two states and are not editable. A check through setData succeeds
    // and emits one dataChanged, an EditRole write is refused and leaves "b" displayed, and
    // setChecked emits a second dataChanged.
    void checkMarksHaveTwoStates()
    {
        CheckListModel model;
        model.assign(toEntryList({u"a"_s, u"b"_s}));
        const QModelIndex second = model.index(1);
        QVERIFY(model.flags(second).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!model.flags(second).testFlag(Qt::ItemIsUserTristate));
        QVERIFY(!model.flags(second).testFlag(Qt::ItemIsEditable));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(second, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model.isChecked(1));
        QCOMPARE(model.data(second, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.data(model.index(0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(changes.count(), 1);
        QVERIFY(!model.setData(second, u"x"_s, Qt::EditRole));
        QCOMPARE(model.data(second, Qt::DisplayRole).toString(), u"b"_s);
        model.setChecked(1, false);
        QCOMPARE(model.checkedCount(), 0);
        QCOMPARE(changes.count(), 2);
    }

    // Checked texts are joined by CRLF between them, not after the last. An empty entry in first
    // place adds nothing, while one after the first still brings its break, so "x", "", "y" gives
    // "x\r\n\r\ny". The count includes empty rows, so two empty entries give an empty text with
    // count 2.
    void checkedText_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        const QStringList five{u"e0"_s, u"e1"_s, u"e2"_s, u"e3"_s, u"e4"_s};
        QTest::addRow("nothing checked") << five << QList<int>() << QString() << 0;
        QTest::addRow("entries 1 and 3 of five") << five << QList<int>{1, 3} << u"e1\r\ne3"_s << 2;
        QTest::addRow("empty entry first adds nothing")
            << QStringList{QString(), u"x"_s} << QList<int>{0, 1} << u"x"_s << 2;
        QTest::addRow("empty entry after the first adds a line break")
            << QStringList{u"x"_s, QString(), u"y"_s} << QList<int>{0, 1, 2} << u"x\r\n\r\ny"_s << 3;
        QTest::addRow("only empty entries")
            << QStringList{QString(), QString()} << QList<int>{0, 1} << QString() << 2;
        QStringList many;
        for (int i = 0; i < 130; ++i)
            many.append(QString::number(i));
        // Rows 0 and 129 are the ends of the 130 rows, and 63 and 64 lie on either side of 64.
        QTest::addRow("across words of marks")
            << many << QList<int>{0, 63, 64, 129} << u"0\r\n63\r\n64\r\n129"_s << 4;
    }

    void checkedText()
    {
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, checked);
        QFETCH(QString, text);
        QFETCH(int, count);
        CheckListModel model;
        model.assign(toEntryList(entries));
        for (int row : checked)
            model.setChecked(row, true);
        // taken starts at -1, so the comparison shows that checkedText wrote the count through the
        // pointer.
        int taken = -1;
        QCOMPARE(model.checkedText(&taken), text);
        QCOMPARE(taken, count);
        QCOMPARE(model.checkedCount(), count);
    }

    // Every entry ends with CRLF, the last included, so an empty list gives an empty string and a
    // leading empty entry gives a leading CRLF.
    void wholeTextEndsEveryEntry_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addRow("empty list") << QStringList() << QString();
        QTest::addRow("two entries") << QStringList{u"Lyon"_s, u"Paris"_s} << u"Lyon\r\nParis\r\n"_s;
        QTest::addRow("empty entry") << QStringList{QString(), u"a"_s} << u"\r\na\r\n"_s;
    }

    void wholeTextEndsEveryEntry()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        CheckListModel model;
        model.assign(toEntryList(entries));
        model.setChecked(0 < model.rowCount() ? 0 : -1, true); // check marks play no part
        QCOMPARE(model.wholeText(), text);
    }

    // Ignoring case, cerise, Banane, abricot sort to abricot, Banane, cerise, and the mark on
    // cerise moves from row 0 to row 2. Sorting must emit one layoutChanged and no reset.
    void sortingMovesCheckMarksWithTheirEntries()
    {
        CheckListModel model;
        model.assign(toEntryList({u"cerise"_s, u"Banane"_s, u"abricot"_s}));
        model.setChecked(0, true);
        const QPersistentModelIndex third(model.index(2));
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setSorted(true);
        QVERIFY(model.isSorted());
        QCOMPARE(texts(model), QStringList({u"abricot"_s, u"Banane"_s, u"cerise"_s}));
        QCOMPARE(checkedRows(model), QList<int>{2});
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(resets.count(), 0);
        // The view's current entry is a persistent index: it stays at the same row number.
        QCOMPARE(third.row(), 2);

        // Asking again for the order the model already has emits no second layoutChanged and
        // leaves marks 0 and 2 in place.
        model.setChecked(0, true);
        model.setSorted(true);
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(texts(model), QStringList({u"abricot"_s, u"Banane"_s, u"cerise"_s}));
        QCOMPARE(checkedRows(model), QList<int>({0, 2}));
    }

    // With sorting on, assign sorts incoming entries. Once it is off, later assigns keep their
    // order, so b, a stays b, a.
    void laterEntriesOfASortedListComeSorted()
    {
        CheckListModel model;
        model.setSorted(true);
        model.assign(toEntryList({u"pomme"_s, u"b@x"_s, u"Abricot"_s, u"pomme"_s, u"a@x"_s, u"B@x"_s}));
        // Case is ignored; entries that collate equal keep the order they came in.
        QCOMPARE(texts(model),
                 QStringList({u"a@x"_s, u"Abricot"_s, u"b@x"_s, u"B@x"_s, u"pomme"_s, u"pomme"_s}));
        QCOMPARE(checkedRows(model), QList<int>());
        model.setSorted(false);
        model.assign(toEntryList({u"b"_s, u"a"_s}));
        QCOMPARE(texts(model), QStringList({u"b"_s, u"a"_s}));
    }

    void parallelOrderEqualsTheStableOrderOfTheKeys_data()
    {
        QTest::addColumn<int>("threads");
        for (int threads : {1, 2, 3, 5, 8})
            QTest::addRow("%d threads", threads) << threads;
    }

    void parallelOrderEqualsTheStableOrderOfTheKeys()
    {
        QFETCH(int, threads);
        // Few distinct texts in varied case: many equal keys, so any instability shows; half of
        // them share their first characters, so keys often differ only after their prefix.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, 399);
        EntryList list;
        QStringList plain;
        // For example, a prefix pick, then 12 and 3, gives "contact.n12@d3", or "CONTACT.N12@D3"
        // when upper-cased. The two tie when case is ignored, so only stability decides their
        // order. Seed 7 makes the 200 000 texts the same on every run.
        for (int i = 0; i < 200'000; ++i) {
            QString text = u"%1n%2@d%3"_s.arg(pick(random) % 2 ? u"contact."_s : QString())
                               .arg(pick(random) % 40)
                               .arg(pick(random) % 10);
            if (pick(random) % 2)
                text = text.toUpper();
            list.append(text);
            plain.append(text);
        }
        // Every thread count in the data, from 1 to 8, must match the single stable sort exactly,
        // ties included.
        QVERIFY(collationOrder(list, threads) == qtCollatorOrder(plain));
    }

    void orderEqualsQtCollatorOfTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *locale : {"C", "fr_FR", "fr_CA", "de_DE", "sv_SE", "tr_TR", "da_DK"})
            QTest::addRow("%s", locale) << QString::fromLatin1(locale);
    }

    void orderEqualsQtCollatorOfTheLocale()
    {
        QFETCH(QString, locale);
        const CollationLocale collation(locale);
        // Accents, letters some languages sort apart, case, decomposed accents (equal to the
        // composed ones), combining marks in either order (equal once normalized), punctuation,
        // digits, blanks, empty entries, long ones and one of a million characters, whose key
        // outgrows any usual buffer.
        static const QStringList pieces =
            u"a A à À ä å Å æ b c ç e E é É e\u0301 è i I ı İ o ö Ö ø œ oe ss ß y z Z a\u0323\u0301 "
            u"a\u0301\u0323 0 7 . - _ @ \u00a0"_s.split(u' ');
        std::mt19937 random(11);
        std::uniform_int_distribution<int> piece(0, int(pieces.size()) - 1), length(0, 12);
        EntryList list;
        QStringList plain;
        for (int i = 0; i < 6000; ++i) {
            QString text;
            // Entry 0 gets 200 pieces, entry 1 a million, every later multiple of 500 gets 200,
            // and the rest 0 to 12. A length of 0 gives an empty entry.
            for (int n = i == 1 ? 1'000'000 : i % 500 == 0 ? 200 : length(random); n > 0; --n)
                text += pieces[piece(random)];
            list.append(text);
            plain.append(text);
        }
        QVERIFY(collationOrder(list) == qtCollatorOrder(plain));
    }

    void collationFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("sorted");
        // Without a collation of its own, the C locale takes ICU's root order, case still ignored.
        QTest::addRow("C: case ignored, unaccented first, ties keep their order")
            << u"C"_s << QStringList{u"b"_s, u"\u00c9"_s, u"e"_s, u"B"_s, u"\u00e9"_s, u"E"_s}
            << QStringList{u"b"_s, u"B"_s, u"e"_s, u"E"_s, u"\u00c9"_s, u"\u00e9"_s};
        QTest::addRow("French: o with diaeresis is an o")
            << u"fr_FR"_s << QStringList{u"zon"_s, u"ost"_s, u"\u00f6l"_s}
            << QStringList{u"\u00f6l"_s, u"ost"_s, u"zon"_s};
        QTest::addRow("Swedish: o with diaeresis comes after z")
            << u"sv_SE"_s << QStringList{u"zon"_s, u"ost"_s, u"\u00d6l"_s}
            << QStringList{u"ost"_s, u"zon"_s, u"\u00d6l"_s};
    }

    // Sorting is switched on before assign, so the entries arrive sorted by the collation of the
    // locale set for this case.
    void collationFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, sorted);
        const CollationLocale collation(locale);
        CheckListModel model;
        model.setSorted(true);
        model.assign(toEntryList(entries));
        QCOMPARE(texts(model), sorted);
    }

    // A row displays at most kDisplayLimit characters, while text() and wholeText() return the
    // entry whole. Here the display loses the 10 extra characters.
    void displayIsBoundedButTextIsWhole()
    {
        CheckListModel model;
        const QString huge(CheckListModel::kDisplayLimit + 10, u'a');
        model.assign(toEntryList({huge}));
        QCOMPARE(model.data(model.index(0)).toString().size(), CheckListModel::kDisplayLimit);
        QCOMPARE(model.text(0).size(), huge.size());
        QCOMPARE(model.wholeText(), huge + u"\r\n"_s);
    }

    // With match's default flags, the search starts at the given row, ignores case and wraps. From
    // row 1, "L" finds lille at row 2, and from row 3, "l" wraps to Lyon at row 0. MatchStartsWith
    // alone has no wrap, so nothing is found after row 3. A hit count of -1 returns every match.
    // MatchCaseSensitive keeps only lille, and MatchContains finds "ant" inside Nantes.
    void typeAheadMatchesPrefixesCaseIgnoredWithWrap()
    {
        CheckListModel model;
        model.assign(toEntryList({u"Lyon"_s, u"Paris"_s, u"lille"_s, u"Nantes"_s}));
        const auto rowsOf = [](const QModelIndexList &found) {
            QList<int> rows;
            for (const QModelIndex &index : found)
                rows.append(index.row());
            return rows;
        };
        QCOMPARE(rowsOf(model.match(model.index(1), Qt::DisplayRole, u"L"_s)), QList<int>{2});
        QCOMPARE(rowsOf(model.match(model.index(3), Qt::DisplayRole, u"l"_s)), QList<int>{0});
        QCOMPARE(rowsOf(model.match(model.index(3), Qt::DisplayRole, u"l"_s, 1, Qt::MatchStartsWith)),
                 QList<int>());
        QCOMPARE(rowsOf(model.match(model.index(0), Qt::DisplayRole, u"l"_s, -1)), QList<int>({0, 2}));
        QCOMPARE(rowsOf(model.match(model.index(0), Qt::DisplayRole, u"l"_s, -1,
                                    Qt::MatchStartsWith | Qt::MatchCaseSensitive)),
                 QList<int>{2});
        QCOMPARE(rowsOf(model.match(model.index(0), Qt::DisplayRole, u"ant"_s, -1, Qt::MatchContains)),
                 QList<int>{3});
    }
};

// The model needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCheckListModel)
#include "tst_checklistmodel.moc"
