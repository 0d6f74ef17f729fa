/*
 * Tests extractAddresses, which keeps each token holding "@" from every entry of an EntryList,
 * split by DelimitedText::split. It checks the result against table rows and against
 * keptByDefinition, a plain restatement of that rule. It also checks that kept tokens point into
 * the entries' own text, that a limit on their count raises EListCapacityError, and that parallel
 * tunings give the serial list on 20000 random entries.
 */
#include "addressextraction.h"
#include "delimitedtext.h"
#include "exception.h"
#include "textfixtures.h"

#include <QTest>
#include <QThreadPool>
#include <random>

namespace {

// Rows write a double quote as Q so they stay readable: q("QaQQb@cQ x") gives "a""b@c" x.
QString q(QString text)
{
    return text.replace(u'Q', u'"');
}

// The extraction by its definition: split each entry, keep the tokens that hold "@".
QStringList keptByDefinition(const QStringList &entries)
{
    QStringList kept;
    for (const QString &entry : entries) {
        for (const QString &token : DelimitedText::split(entry)) {
            if (token.contains(u'@'))
                kept.append(token);
        }
    }
    return kept;
}

} // namespace

class TestAddressExtraction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kept_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("kept");
        // Commas and blanks split, but semicolons and parentheses stay inside a token. The quoted
        // "Service A" holds no "@", so it is dropped.
        QTest::addRow("contact line")
            << QStringList{q("Contact (a@b), QService AQ p@q;x@y")} << QStringList{"(a@b)", "p@q;x@y"};
        QTest::addRow("duplicates kept")
            << QStringList{"a@b", "a@b, a@b"} << QStringList{"a@b", "a@b", "a@b"};
        QTest::addRow("order kept") << QStringList{"x", "y@z, w@v", "u@t"}
                                    << QStringList{"y@z", "w@v", "u@t"};
        QTest::addRow("empty list") << QStringList{} << QStringList{};
        QTest::addRow("no at sign") << QStringList{"a b", "", "  "} << QStringList{};
        // U+FF20 only looks like "@", so the token is not kept.
        QTest::addRow("full-width at sign")
            << QStringList{QString("a") + QChar(0xFF20) + "b"} << QStringList{};
        QTest::addRow("quoted with comma") << QStringList{q("Qa@b, c@dQ")} << QStringList{"a@b, c@d"};
        QTest::addRow("doubled quotes") << QStringList{q("QaQQb@cQ x")} << QStringList{q("aQb@c")};
        QTest::addRow("empty tokens dropped") << QStringList{",a@b,,c@d,"} << QStringList{"a@b", "c@d"};
        // An unclosed quote runs to the end of the entry, blank included.
        QTest::addRow("unterminated quote") << QStringList{q("x Qa@b c")} << QStringList{"a@b c"};
        // A combining mark just after a separator does not end up in the next token.
        QTest::addRow("mark after comma")
            << QStringList{QString("x@y,") + QChar(0x0301) + "z@w"} << QStringList{"x@y", "z@w"};
        QTest::addRow("angle brackets") << QStringList{"From: Jean Dupont <jean.dupont@exemple.fr>"}
                                        << QStringList{"<jean.dupont@exemple.fr>"};
        QTest::addRow("first run of a quoted blank")
            << QStringList{q("Qa b@cQ, d@e")} << QStringList{"a b@c", "d@e"};
        // Feeding the first row's output back in splits the formerly quoted blank, so running the
        // extraction twice can change the list.
        QTest::addRow("second run of it") << QStringList{"a b@c", "d@e"} << QStringList{"b@c", "d@e"};
    }
    void kept()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, kept);
        QCOMPARE(toStringList(extractAddresses(toEntryList(entries))), kept);
    }

    // Spans of the entries are shared, not copied; only undone doubled quotes need a copy.
    void tokensShareTheEntriesText()
    {
        const EntryList entries = toEntryList({"x a@b", q("QcQQ@dQ")});
        const EntryList kept = extractAddresses(entries);
        QCOMPARE(toStringList(kept), (QStringList{"a@b", q("cQ@d")}));
        // "a@b" starts at offset 2 of "x a@b", so the kept span shares the entry's storage.
        QCOMPARE(kept.at(0).data(), entries.at(0).data() + 2);
        // c""@d becomes c"@d, which differs from the entry's bytes, so it cannot be a span at
        // offset 1.
        QVERIFY(kept.at(1).data() != entries.at(1).data() + 1);
    }

    void tooManyAddresses()
    {
        const EntryList entries = toEntryList({"a@b c@d", "e@f"});
        // There are three addresses (a@b, c@d, e@f): a limit of 3 passes and a limit of 2 must
        // throw.
        QCOMPARE(extractAddresses(entries, defaultExtractionTuning(), 3).size(), 3);
        try {
            (void)extractAddresses(entries, defaultExtractionTuning(), 2);
            QFAIL("no error");
        } catch (const EListCapacityError &error) {
            QCOMPARE(error.message(), QStringLiteral("Impossible d'insérer une ligne"));
        }
    }

    // Pieces over the cores give the list one pass gives, on 2 threads as on all.
    void parallelMatchesOnePass_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addRow("all threads") << QThreadPool::globalInstance()->maxThreadCount();
        QTest::addRow("2 threads") << 2;
    }
    void parallelMatchesOnePass()
    {
        QFETCH(int, threads);
        QThreadPool *pool = QThreadPool::globalInstance();
        const int previousThreads = pool->maxThreadCount();
        // Changes the global pool's thread count for this row; it is restored at the end.
        pool->setMaxThreadCount(threads);
        // Separators, quotes, a lone "@", a combining mark and a lone low surrogate are mixed so
        // that pieces can start or end inside any of them.
        static const QString parts[] = {"a@b",
                                        "x",
                                        " ",
                                        ",",
                                        "\t",
                                        q("Q"),
                                        q("QQ"),
                                        "@",
                                        QString(QChar(0x0301)),
                                        QString(QChar(0xDC00)),
                                        "Jean <j@x.fr>",
                                        q("Qm, n@oQ"),
                                        ";"};
        // A fixed seed makes every run build the same entries.
        std::mt19937 random(42);
        QStringList entries;
        for (int i = 0; i < 20000; ++i) {
            QString entry;
            // Each entry gets 0 to 7 parts, so some entries are empty.
            for (int n = int(random() % 8); n > 0; --n)
                entry += parts[random() % std::size(parts)];
            entries.append(entry);
        }
        const EntryList list = toEntryList(entries);
        const QStringList expected = keptByDefinition(entries);
        // Makes sure the random text holds enough addresses for the comparison to mean something.
        QVERIFY(expected.size() > 10000);
        QCOMPARE(toStringList(extractAddresses(list, kSerialTuning)), expected);
        // Piece sizes 1 and 97 cut the list at many different points; each must give the serial
        // result.
        for (std::size_t pieceSize : {1u, 97u})
            QCOMPARE(toStringList(extractAddresses(list, ParallelTuning{0, pieceSize, 300})), expected);
        pool->setMaxThreadCount(previousThreads);
    }
};

QTEST_GUILESS_MAIN(TestAddressExtraction)
#include "tst_addressextraction.moc"
