/*
 * Checks TextEncoding: the four kinds of encoding and their byte order marks, the ANSI code set
 * taken from a given name or from the locale, and the byte table of single-byte ANSI code sets.
 * setAnsiCodeSetForTests replaces the code set before each check, and the later calls in that
 * check read the replaced one.
 */
#include "textencoding.h"

#include <QTest>

class TestTextEncoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void byteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("ansiCodeSet");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<bool>("isUtf8");
        // Each kind is tried under a single-byte and a UTF-8 ANSI code set; only the ANSI kind
        // differs between the two.
        for (const char *name : {"windows-1252", "UTF-8"}) {
            const QByteArray codeSet(name);
            const bool ansiUtf8 = codeSet == "UTF-8";
            QTest::addRow("ANSI, %s", name)
                << codeSet << int(TextEncoding::Kind::Ansi)
                << (ansiUtf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) << ansiUtf8;
            QTest::addRow("UTF-8, %s", name)
                << codeSet << int(TextEncoding::Kind::Utf8) << QByteArray("\xEF\xBB\xBF") << true;
            QTest::addRow("UTF-16LE, %s", name)
                << codeSet << int(TextEncoding::Kind::Utf16LE) << QByteArray("\xFF\xFE") << false;
            QTest::addRow("UTF-16BE, %s", name)
                << codeSet << int(TextEncoding::Kind::Utf16BE) << QByteArray("\xFE\xFF") << false;
        }
    }
    void byteOrderMarks()
    {
        QFETCH(QByteArray, ansiCodeSet);
        QFETCH(int, kind);
        QFETCH(QByteArray, mark);
        QFETCH(bool, isUtf8);
        TextEncoding::setAnsiCodeSetForTests(ansiCodeSet);
        const TextEncoding encodings[] = {TextEncoding::ansi(), TextEncoding::utf8(), TextEncoding::utf16LE(),
                                          TextEncoding::utf16BE()};
        // The array is indexed by kind, which holds only while Kind's values are 0 to 3 in this
        // order; the comparison below checks that.
        const TextEncoding encoding = encodings[kind];
        QCOMPARE(int(encoding.kind()), kind);
        QCOMPARE(encoding.byteOrderMark(), mark);
        QCOMPARE(encoding.isUtf8(), isUtf8);
    }

    void ansiCodeSets_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<bool>("singleByte");
        QTest::addRow("UTF-8") << QByteArray("UTF-8") << QByteArray("UTF-8") << false;
        // Names are brought to one spelling: utf8 reads as UTF-8.
        QTest::addRow("utf8 spelling") << QByteArray("utf8") << QByteArray("UTF-8") << false;
        QTest::addRow("Windows-1252") << QByteArray("windows-1252") << QByteArray("windows-1252") << true;
        QTest::addRow("ISO-8859-15") << QByteArray("ISO-8859-15") << QByteArray("ISO-8859-15") << true;
        // Shift_JIS is kept, but it gets no byte table, since only single-byte code sets have one.
        QTest::addRow("Shift_JIS is multi-byte")
            << QByteArray("Shift_JIS") << QByteArray("Shift_JIS") << false;
        // Plain ASCII and unknown names fall back to windows-1252.
        QTest::addRow("plain ASCII") << QByteArray("ANSI_X3.4-1968") << QByteArray("windows-1252") << true;
        QTest::addRow("unknown") << QByteArray("bogus") << QByteArray("windows-1252") << true;
    }
    void ansiCodeSets()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, codeSet);
        QFETCH(bool, singleByte);
        TextEncoding::setAnsiCodeSetForTests(given);
        QCOMPARE(TextEncoding::ansiCodeSet(), codeSet);
        QCOMPARE(TextEncoding::ansiIsUtf8(), codeSet == "UTF-8");
        QCOMPARE(TextEncoding::ansiByteTable() != nullptr, singleByte);
    }

    void windows1252Table()
    {
        TextEncoding::setAnsiCodeSetForTests("windows-1252");
        const TextEncoding::ByteTable *table = TextEncoding::ansiByteTable();
        QVERIFY(table);
        QCOMPARE(int((*table)[0x80]), 0x20AC);
        QCOMPARE(int((*table)[0x81]), 0x0081); // undefined in the code page: passed through
        QCOMPARE(int((*table)[0xE9]), 0x00E9);
        // ansiByteOf goes the other way, from code point to byte, and gives -1 when the code set
        // has no byte for the code point.
        QCOMPARE(TextEncoding::ansiByteOf(0x20AC), 0x80);
        QCOMPARE(TextEncoding::ansiByteOf(0x0151), -1); // ő
    }

    // The C locale's code set is plain ASCII, which stands for Windows-1252.
    void localeCodeSet()
    {
        // LC_ALL overrides the other locale variables, so setting it decides what
        // initAnsiFromLocale reads; the old value is set back at the end.
        const QByteArray previous = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        TextEncoding::initAnsiFromLocale();
        QCOMPARE(TextEncoding::ansiCodeSet(), QByteArray("windows-1252"));
        qputenv("LC_ALL", "C.UTF-8");
        TextEncoding::initAnsiFromLocale();
        QCOMPARE(TextEncoding::ansiCodeSet(), QByteArray("UTF-8"));
        qputenv("LC_ALL", previous);
    }
};

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
