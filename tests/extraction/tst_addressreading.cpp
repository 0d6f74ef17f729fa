/*
 * Tests readAddresses, which takes tokens straight from a TextFile::Reader, against
 * extractAddresses applied to that reader's lines(). It covers several encodings, ANSI code sets
 * and edge layouts, each written to its own numbered file. It also checks the two limits: too few
 * allowed addresses gives no result, and too few allowed lines throws EListCapacityError.
 */
#include "addressextraction.h"
#include "addressreading.h"
#include "exception.h"
#include "textfile.h"
#include "textfixtures.h"

#include <algorithm>
#include <QTest>
#include <QThread>
#include <QThreadPool>

class TestAddressReading : public QObject
{
    Q_OBJECT

    NumberedFiles m_files;

    QString fileWith(const QByteArray &bytes) { return m_files.fileWith(bytes); }

private Q_SLOTS:
    void init()
    {
        // Runs before each test, so a row that changes the ANSI code set does not affect the next
        // one.
        QVERIFY(m_files.isValid());
        TextEncoding::setAnsiCodeSetForTests("windows-1252");
    }

    // The tokens read in one pass, without a list of the lines, are those that the extraction
    // keeps of the loaded lines, in every encoding, whole or in small pieces; lines longer than
    // the buffer one pass decodes into grow it.
    void addressesInOnePassAreThoseOfTheLines_data()
    {
        QTest::addColumn<QByteArray>("ansi");
        QTest::addColumn<QByteArray>("bytes");
        // Quoted fields, doubled quotes, a windows-1252 byte, a blank line and a line without any
        // address.
        const QByteArray csv =
            "\"Dupont, Jean\",\"jean@exemple.fr\",\"note: \"\"a@b\"\" \"\r\n"
            "From: \"Zo\xE9\" <zoe@exemple.fr>\r\nTo: a@b, c@d;e@f\r\n\r\nsans adresse\r\n";
        QTest::addRow("Windows-1252") << QByteArray("windows-1252") << csv;
        // A UTF-8 mark, a combining mark after a comma, and an invalid byte 0xFF.
        QTest::addRow("UTF-8 with its mark, marks after separators")
            << QByteArray("windows-1252")
            << QByteArray("\xEF\xBB\xBF x@y,\xCC\x81z@w \xC3\xA9@\xC3\xA9 \"a b@c\"\r\n\xFF@bad\n");
        QTest::addRow("UTF-16 little-endian") << QByteArray("windows-1252")
                                              << QByteArrayLiteral("\xFF\xFE"
                                                                   "a\0@\0b\0 \0c\0\r\0\n\0@\0");
        QTest::addRow("UTF-16 big-endian") << QByteArray("windows-1252")
                                           << QByteArrayLiteral("\xFE\xFF"
                                                                "\0a\0@\0b\0,\0\"\0@\0\"");
        QTest::addRow("UTF-8 as ANSI code set")
            << QByteArray("UTF-8") << QByteArray("\xC3\xA9t\xC3\xA9@x.fr y\n");
        QTest::addRow("multi-byte ANSI code set")
            << QByteArray("GB18030") << QByteArray("\x81\x40@a b@\x81\x40\n");
        // Lines of 700 and 1500 KiB, longer than the decoding buffer; the last line has no line
        // end.
        QTest::addRow("lines longer than the decoding buffer")
            << QByteArray("windows-1252")
            << QByteArray(700 * 1024, 'x') + "@y z@w\r\n" + QByteArray(1500 * 1024, '"') + "a@b\r\nq@r";
        QTest::addRow("CR only, NUL, no last line end")
            << QByteArray("windows-1252") << QByteArrayLiteral("a@b\rc@d\0e@f\r\r@");
        QTest::addRow("empty") << QByteArray("windows-1252") << QByteArray();
    }
    void addressesInOnePassAreThoseOfTheLines()
    {
        QFETCH(QByteArray, ansi);
        QFETCH(QByteArray, bytes);
        TextEncoding::setAnsiCodeSetForTests(ansi);
        const QString path = fileWith(bytes);
        const TextFile::Reader reader(path);
        const EntryList lines = reader.lines();
        const QStringList expected = toStringList(extractAddresses(lines));
        // Only a multi-byte ANSI code set should rule out reading in one pass; then there is
        // nothing more to compare.
        if (!reader.readsInOnePass()) {
            // A multi-byte ANSI code set: the window loads and then extracts.
            QCOMPARE(ansi, QByteArray("GB18030"));
            return;
        }
        // At least 4 threads, so the parallel tunings really split the work.
        QThreadPool::globalInstance()->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        for (const ParallelTuning &tuning :
             {kSerialTuning, ParallelTuning{1, 7}, TextFile::defaultTuning()}) {
            const std::optional<EntryList> found = readAddresses(reader, tuning);
            QVERIFY(found);
            QCOMPARE(toStringList(*found), expected);
        }
        // With zero addresses, size() - 1 would be negative, so this check is skipped.
        if (!expected.isEmpty())
            QVERIFY(!readAddresses(reader, kSerialTuning, EntryList::kMaxEntries, expected.size() - 1));
        // Allowing one line fewer than the file holds must throw.
        if (!lines.isEmpty())
            QVERIFY_THROWS_EXCEPTION(EListCapacityError,
                                     (void)readAddresses(reader, kSerialTuning, lines.size() - 1));
    }
};

QTEST_GUILESS_MAIN(TestAddressReading)
#include "tst_addressreading.moc"
