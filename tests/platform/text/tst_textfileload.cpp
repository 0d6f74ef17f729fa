/*
 * Checks TextFile::load, which reads a file into lines and tells its encoding from the byte order
 * mark, or takes ANSI when there is none. Files come from the NumberedFiles fixture. init resets
 * the ANSI code set to windows-1252 before every test, so a test that changes it leaves nothing
 * behind. Reference helpers restate the line rule on decoded text and build random bytes for each
 * encoding, and the two keepers feed TextFile::Reader::keptOfLines. The tests cover line ends,
 * encodings and invalid sequences, ANSI code sets against Qt's decoders, open errors, the size
 * fixed at open, line-count limits, and parallel reading against one serial pass.
 */
#include "bytesource.h"
#include "exception.h"
#include "systemerror.h"
#include "textfile.h"
#include "textfixtures.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <random>
#include <unistd.h>

namespace {

// Lines by the rule itself, on decoded text: CR, LF, CR LF and NUL end a line; text after the
// last line end makes a last line.
QStringList linesByRule(QStringView text)
{
    QStringList lines;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = i;
        // A line runs to the first CR, LF or NUL, and a CR followed by LF counts as one end, so a
        // CR CR LF b gives a, an empty line and b.
        while (i < text.size() && text[i] != u'\r' && text[i] != u'\n' && text[i] != QChar(0))
            ++i;
        lines.append(text.mid(start, i - start).toString());
        if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        // Text after the last end makes a last line, but an end at the very end adds no empty
        // line: a CR LF gives only a.
        if (i < text.size())
            ++i;
    }
    return lines;
}

// Writes each code unit as two bytes in the order asked for, with no byte order mark.
QByteArray utf16(QStringView text, bool bigEndian)
{
    QByteArray bytes;
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// Random text of fragments that stress every boundary: line ends of all kinds, NULs, multi-byte
// sequences, invalid bytes, surrogates.
QByteArray randomBytes(std::mt19937 &random, TextEncoding::Kind kind, int fragments)
{
    // The fragments are whole or cut multi-byte sequences and stray bytes, so a piece boundary can
    // fall anywhere within one.
    static const QByteArray eightBit[] = {"a",
                                          "xyz@b.fr",
                                          " ",
                                          "\r",
                                          "\n",
                                          "\r\n",
                                          "\n\r",
                                          QByteArray(1, '\0'),
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "\xE2\x82",
                                          "\xFF",
                                          "\xC3",
                                          "\xED\xA0\x80",
                                          "\xF4\x90",
                                          "\x80\x80",
                                          "\xE9t\xE9"};
    // Single code units, among them lone surrogates and the mark's own unit, are each written
    // alone.
    static const char16_t wide[] = {u'a',   u'@',   u'\r',  u'\n',  0,      0xD800, 0xDC00,
                                    0xD83D, 0xDE00, 0x00E9, 0x0301, 0xFEFF, 0x0A00, 0x0D0A};
    QByteArray bytes;
    std::uniform_int_distribution<int> pick8(0, int(std::size(eightBit)) - 1);
    std::uniform_int_distribution<int> pick16(0, int(std::size(wide)) - 1);
    for (int i = 0; i < fragments; ++i) {
        if (kind == TextEncoding::Kind::Utf16LE || kind == TextEncoding::Kind::Utf16BE) {
            const char16_t unit = wide[pick16(random)];
            bytes.append(utf16(QStringView(&unit, 1), kind == TextEncoding::Kind::Utf16BE));
        } else {
            bytes.append(eightBit[pick8(random)]);
        }
    }
    // Half the time the text gets one more byte; for the UTF-16 kinds this leaves an odd last
    // byte.
    if (kind != TextEncoding::Kind::Ansi && random() % 2)
        bytes.append('\x42'); // an odd last byte for UTF-16
    return bytes;
}

// Keepers for the one-pass read: every line whole, or nothing.
class KeepsEveryLine : public LineKeeper
{
public:
    // Keeps each line it is given, so the kept list should equal the loaded lines.
    void keep(QStringView line, CopiedEntries &kept) override { kept.append(line); }
};

class KeepsNothing : public LineKeeper
{
public:
    void keep(QStringView, CopiedEntries &) override {}
};

// Gives a Maker that builds a new Keeper on each call.
template <typename Keeper> LineKeeper::Maker keeper()
{
    return [] { return std::make_unique<Keeper>(); };
}

} // namespace

class TestTextFileLoad : public QObject
{
    Q_OBJECT

    NumberedFiles m_files;

    // Writes the bytes to a new file of the fixture and gives its path.
    QString fileWith(const QByteArray &bytes) { return m_files.fileWith(bytes); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_files.isValid());
        TextEncoding::setAnsiCodeSetForTests("windows-1252");
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("CR LF after each") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::addRow("no last line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::addRow("LF LF") << QByteArray("a\n\nb") << QStringList{"a", "", "b"};
        QTest::addRow("lone CR") << QByteArray("a\rb") << QStringList{"a", "b"};
        QTest::addRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::addRow("CR LF CR LF") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
        QTest::addRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
        QTest::addRow("line end alone") << QByteArray("\r\n") << QStringList{""};
        QTest::addRow("two LF") << QByteArray("\n\n") << QStringList{"", ""};
        // Blanks and tabs at either end of a line stay; only the line ends are taken off.
        QTest::addRow("nothing trimmed") << QByteArray(" a\t \r\n\t") << QStringList{" a\t ", "\t"};
        QTest::addRow("empty") << QByteArray() << QStringList{};
        // A NUL ends its line and the text goes on after it.
        QTest::addRow("NUL in third line")
            << QByteArray("a\r\nb\r\nc\0d\r\ne", 12) << QStringList{"a", "b", "c", "d", "e"};
        // Byte strings that hold a NUL give their length, because a char pointer alone would stop
        // at the NUL.
        QTest::addRow("NUL last") << QByteArray("a\0", 2) << QStringList{"a"};
        QTest::addRow("NUL alone") << QByteArray(1, '\0') << QStringList{""};
        QTest::addRow("NUL NUL") << QByteArray("a\0\0b", 4) << QStringList{"a", "", "b"};
        // CR and NUL are two separate ends, so an empty line comes between a and b.
        QTest::addRow("CR NUL") << QByteArray("a\r\0b", 4) << QStringList{"a", "", "b"};
        QTest::addRow("NUL LF") << QByteArray("a\0\nb", 4) << QStringList{"a", "", "b"};
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const auto content = TextFile::load(fileWith(bytes));
        QCOMPARE(toStringList(content.lines), lines);
        // With no byte order mark the encoding is ANSI.
        QCOMPARE(content.encoding, TextEncoding::ansi());
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("ansiCodeSet");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("kind");
        const auto ansi = int(TextEncoding::Kind::Ansi), utf8 = int(TextEncoding::Kind::Utf8);
        const auto le = int(TextEncoding::Kind::Utf16LE), be = int(TextEncoding::Kind::Utf16BE);
        const QString ete = QStringLiteral("été");
        const QChar fffd(0xFFFD);

        QTest::addRow("UTF-8 with mark")
            << QByteArray("windows-1252") << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\nx")
            << QStringList{ete, "x"} << utf8;
        // Without a mark, UTF-8 bytes are read as ANSI, here one windows-1252 character per byte.
        QTest::addRow("UTF-8 without mark, ANSI 1252")
            << QByteArray("windows-1252") << QByteArray("\xC3\xA9t\xC3\xA9")
            << QStringList{QStringLiteral("Ã©tÃ©")} << ansi;
        QTest::addRow("UTF-8 without mark, ANSI UTF-8")
            << QByteArray("UTF-8") << QByteArray("\xC3\xA9t\xC3\xA9") << QStringList{ete} << ansi;
        // Only the first mark is taken off; a second one stays at the start of the text as U+FEFF.
        QTest::addRow("second mark is text") << QByteArray("windows-1252")
                                             << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                           "a")
                                             << QStringList{QString(QChar(0xFEFF)) + "a"} << utf8;
        QTest::addRow("Windows-1252 high bytes")
            << QByteArray("windows-1252") << QByteArray("\x80\x81\x9F\xE9\xFF")
            << QStringList{QString::fromUtf8("€\xC2\x81Ÿéÿ")} << ansi;
        QTest::addRow("ISO-8859-15") << QByteArray("ISO-8859-15") << QByteArray("\xA4\xE9")
                                     << QStringList{QString::fromUtf8("€é")} << ansi;
        QTest::addRow("UTF-16LE") << QByteArray("windows-1252")
                                  << QByteArray("\xFF\xFE"
                                                "a\0\r\0\n\0\xE9\0",
                                                10)
                                  << QStringList{"a", QStringLiteral("é")} << le;
        QTest::addRow("UTF-16BE") << QByteArray("windows-1252") << QByteArray("\xFE\xFF\0a\0\r\0\n\0\xE9", 10)
                                  << QStringList{"a", QStringLiteral("é")} << be;
        // The lone byte after a full unit cannot make a unit, so it is dropped.
        QTest::addRow("UTF-16LE odd last byte dropped") << QByteArray("windows-1252")
                                                        << QByteArray("\xFF\xFE"
                                                                      "a\0b",
                                                                      5)
                                                        << QStringList{"a"} << le;
        // Unpaired surrogates pass into the text unchanged and are not replaced.
        QTest::addRow("UTF-16LE surrogates as they stand")
            << QByteArray("windows-1252") << QByteArray("\xFF\xFE\x00\xD8z\0\x3D\xD8\x00\xDE\x00\xDC", 12)
            << QStringList{QString(QChar(0xD800)) + "z" + QChar(0xD83D) + QChar(0xDE00) + QChar(0xDC00)}
            << le;
        // Only the mark selects UTF-16. Without it the bytes are ANSI, and each zero byte ends a
        // line.
        QTest::addRow("UTF-16LE without mark read as ANSI")
            << QByteArray("windows-1252") << QByteArray("a\0b\0", 4) << QStringList{"a", "b"} << ansi;
        // FF FE selects UTF-16LE, and the following FE FF is then read as one little-endian unit,
        // U+FFFE.
        QTest::addRow("mark FF FE before FE FF")
            << QByteArray("windows-1252") << QByteArray("\xFF\xFE\xFE\xFF", 4)
            << QStringList{QString(QChar(0xFFFE))} << le;
        // A file holding only a mark has no lines, yet its encoding is known.
        QTest::addRow("UTF-8 mark only")
            << QByteArray("windows-1252") << QByteArray("\xEF\xBB\xBF") << QStringList{} << utf8;
        QTest::addRow("UTF-16LE mark only")
            << QByteArray("windows-1252") << QByteArray("\xFF\xFE") << QStringList{} << le;
        QTest::addRow("UTF-16BE mark only")
            << QByteArray("windows-1252") << QByteArray("\xFE\xFF") << QStringList{} << be;
        // Two of the three mark bytes make no mark, so the file is ANSI and the bytes are text.
        QTest::addRow("part of a mark") << QByteArray("windows-1252") << QByteArray("\xEF\xBB")
                                        << QStringList{QStringLiteral("ï»")} << ansi;
        QTest::addRow("empty, ANSI UTF-8") << QByteArray("UTF-8") << QByteArray() << QStringList{} << ansi;
        // An invalid sequence no longer empties the text: each maximal invalid part becomes U+FFFD.
        QTest::addRow("UTF-8 mark, invalid byte") << QByteArray("windows-1252")
                                                  << QByteArray("\xEF\xBB\xBF"
                                                                "a\xFF"
                                                                "b\r\nc")
                                                  << QStringList{QString("a") + fffd + "b", "c"} << utf8;
        QTest::addRow("UTF-8 mark, maximal parts")
            << QByteArray("windows-1252")
            << QByteArray("\xEF\xBB\xBF"
                          "a\xF1\x80\x80\xE1\x80\xC2"
                          "b\x80"
                          "c\x80\xBF"
                          "d")
            << QStringList{QString("a") + fffd + fffd + fffd + "b" + fffd + "c" + fffd + fffd + "d"} << utf8;
        QTest::addRow("UTF-8 mark, overlong, surrogate, too high")
            << QByteArray("windows-1252") << QByteArray("\xEF\xBB\xBF\xC0\x80|\xED\xA0\x80|\xF4\x90\x80\x80")
            << QStringList{QString(2, fffd) + "|" + QString(3, fffd) + "|" + QString(4, fffd)} << utf8;
        // An invalid part stops at a line end: the cut sequence before CR LF and the one at the
        // end of the file each give one U+FFFD.
        QTest::addRow("UTF-8 mark, cut sequence before line end")
            << QByteArray("windows-1252")
            << QByteArray("\xEF\xBB\xBF"
                          "a\xE2\x82\r\n\xF0\x9F\x98\x80\xE2\x82")
            << QStringList{QString("a") + fffd, QString(QChar(0xD83D)) + QChar(0xDE00) + fffd} << utf8;
        QTest::addRow("ANSI UTF-8, invalid byte")
            << QByteArray("UTF-8") << QByteArray("a\xE9z") << QStringList{QString("a") + fffd + "z"} << ansi;
    }
    void encodings()
    {
        QFETCH(QByteArray, ansiCodeSet);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(int, kind);
        TextEncoding::setAnsiCodeSetForTests(ansiCodeSet);
        const auto content = TextFile::load(fileWith(bytes));
        QCOMPARE(toStringList(content.lines), lines);
        QCOMPARE(int(content.encoding.kind()), kind);
    }

    // Every byte but the line ends, in single-byte and multi-byte code sets, as Qt decodes them.
    void ansiCodeSetsDecodeAsQt_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        for (const char *codeSet : {"windows-1252", "ISO-8859-1", "KOI8-R", "Shift_JIS", "GB18030"})
            QTest::addRow("%s", codeSet) << QByteArray(codeSet);
    }
    void ansiCodeSetsDecodeAsQt()
    {
        QFETCH(QByteArray, codeSet);
        // Each of these code sets must be kept as named, with no fallback.
        TextEncoding::setAnsiCodeSetForTests(codeSet);
        QCOMPARE(TextEncoding::ansiCodeSet(), codeSet);
        QByteArray bytes;
        for (int round = 0; round < 3; ++round) {
            // Bytes start at 0x20, so the only line ends are the CR LF added after each round;
            // three rounds give three lines.
            for (int b = 0x20; b < 0x100; ++b)
                bytes.append(char(b));
            bytes.append("\r\n");
        }
        // Qt decodes the same bytes in one go, and the rule cuts its text into the expected lines.
        QStringDecoder decoder(codeSet.constData());
        const QString decoded = decoder.decode(bytes);
        const QStringList expected = linesByRule(decoded);
        QCOMPARE(toStringList(TextFile::load(fileWith(bytes)).lines), expected);
    }

    // A C locale's plain ASCII, and names Qt does not know, stand for Windows-1252.
    void ansiFallsBackToWindows1252_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addRow("C locale") << QByteArray("ANSI_X3.4-1968");
        QTest::addRow("unknown") << QByteArray("no-such-code-set");
    }
    void ansiFallsBackToWindows1252()
    {
        QFETCH(QByteArray, codeSet);
        TextEncoding::setAnsiCodeSetForTests(codeSet);
        QCOMPARE(TextEncoding::ansiCodeSet(), QByteArray("windows-1252"));
        QVERIFY(!TextEncoding::ansiIsUtf8());
        // Under windows-1252 the byte 0x80 is the euro sign.
        QCOMPARE(toStringList(TextFile::load(fileWith("\x80")).lines), QStringList{QString::fromUtf8("€")});
    }

    void openErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("errorNumber");
        QTest::addRow("folder") << "folder" << EISDIR;
        QTest::addRow("missing file") << "missing.txt" << ENOENT;
        QTest::addRow("parent is a file") << "plain.txt/x.txt" << ENOTDIR;
    }
    void openErrors()
    {
        QFETCH(QString, name);
        QFETCH(int, errorNumber);
        // Each row uses a folder, a missing file or a path through a plain file, all set up here.
        QVERIFY(QDir(m_files.dir().path()).mkpath("folder"));
        writeBytes(m_files.dir().filePath("plain.txt"), "x");
        // A relative path: the message names the file by its full path.
        const QString previous = QDir::currentPath();
        // The name is relative to this folder, and the message must still give the full path.
        QVERIFY(QDir::setCurrent(m_files.dir().path()));
        QString message;
        try {
            (void)TextFile::load(name);
        } catch (const EFOpenError &error) {
            message = error.message();
        }
        // The working folder is set back before any comparison, so a failure does not leave it
        // changed. If load throws nothing, message stays empty and the comparison fails.
        QDir::setCurrent(previous);
        const QString reason = systemErrorText(errorNumber);
        QCOMPARE(message, QStringLiteral("Impossible d'ouvrir le fichier \"%1/%2\". %3")
                              .arg(m_files.dir().path(), name, reason));
        QVERIFY(!reason.isEmpty());
        // The system text carries no end punctuation, blank or newline of its own, so the message
        // does not end with a doubled period or a stray newline.
        QVERIFY(!reason.endsWith(u'.') && !reason.endsWith(u' ') && !reason.endsWith(u'\n'));
    }

    // Only a file's own bytes are read: a regular file up to the size the system gives when it is
    // opened. What is appended after the open is not read, and a "regular" file of /proc, whose
    // size is 0, gives nothing (the window's fault tests show those that never end or block).
    void sizeAtOpenBoundsTheRead_data()
    {
        QTest::addColumn<QByteArray>("atOpen");
        QTest::addRow("empty at open") << QByteArray();
        QTest::addRow("two lines at open") << QByteArray("a@b.fr\r\nc@d.fr\r\n");
    }
    void sizeAtOpenBoundsTheRead()
    {
        QFETCH(QByteArray, atOpen);
        const QString path = fileWith(atOpen);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        // The source is made before the append, so the size it holds is that of the file at open.
        const ByteSource source(fd, path);
        QFile growing(path);
        QVERIFY(growing.open(QIODevice::Append));
        // Fourteen bytes are added after the open, and neither the size nor the read may show
        // them.
        QCOMPARE(growing.write("plus@tard.fr\r\n"), 14);
        growing.close();

        QCOMPARE(source.size(), std::uint64_t(atOpen.size()));
        QByteArray read(64, '\0');
        // read gives the number of bytes it read, which trims the 64-byte buffer down to what
        // came.
        read.truncate(qsizetype(source.read(0, read.data(), std::size_t(read.size()))));
        QCOMPARE(read, atOpen);
    }

    void procFilesGiveNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("/proc/version") << "/proc/version";
        QTest::addRow("/proc/self/status") << "/proc/self/status";
    }
    void procFilesGiveNothing()
    {
        QFETCH(QString, path);
        QVERIFY(QFileInfo(path).isFile());
        // /proc reports a size of 0 for these files, so nothing is read from them.
        QCOMPARE(QFileInfo(path).size(), 0);
        const TextFile::Content content = TextFile::load(path);
        QCOMPARE(toStringList(content.lines), QStringList());
        QCOMPARE(content.encoding, TextEncoding::ansi());
    }

    // A file with more lines than a list may hold is refused before the memory for its lines is
    // taken: with the address space too small for them, the refusal comes, not a failed
    // allocation. The limit is that of this process, raised again at once.
    void tooManyLinesAreRefusedBeforeTheirMemoryIsTaken()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reserves more address space than any limit leaves");
#else
        const QString path = fileWith(QByteArray(20'000'000, '\n')); // 240 MB of entries
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_AS, &before), 0);
        QFile statm(QStringLiteral("/proc/self/statm"));
        QVERIFY(statm.open(QIODevice::ReadOnly));
        // The first field of statm is the process's mapped size in pages; multiplied by the page
        // size it gives bytes.
        const auto mapped =
            statm.readAll().split(' ').value(0).toULongLong() * std::uint64_t(sysconf(_SC_PAGESIZE));
        rlimit limited = before;
        // The new limit leaves 96 MiB, which is 100663296 bytes, above what is mapped now.
        limited.rlim_cur = rlim_t(mapped + (96u << 20));
        QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
        // 1: refused, 2: out of memory, 0: read.
        const auto outcome = [](const auto &read) {
            try {
                read();
            } catch (const EListCapacityError &) {
                return 1;
            } catch (const std::bad_alloc &) {
                return 2;
            }
            return 0;
        };
        // Both reads are limited to 1,000,000 lines, far fewer than the 20,000,000 in the file.
        const int load = outcome([&] { (void)TextFile::load(path, kSerialTuning, 1'000'000); });
        const int onePass = outcome([&] {
            (void)TextFile::Reader(path).keptOfLines(keeper<KeepsNothing>(), kSerialTuning, 1'000'000);
        });
        // The limit is raised again before any comparison, so a failed one cannot leave the
        // process short of address space.
        QCOMPARE(setrlimit(RLIMIT_AS, &before), 0);
        QCOMPARE(load, 1);
        QCOMPARE(onePass, 1);
#endif
    }

    void tooManyLines()
    {
        const QString path = fileWith("a\nb\nc\n");
        // Three lines fit a limit of three, while a limit of two refuses the file.
        QCOMPARE(TextFile::load(path, TextFile::defaultTuning(), 3).lines.size(), 3);
        QVERIFY_THROWS_EXCEPTION(EListCapacityError,
                                 (void)TextFile::load(path, TextFile::defaultTuning(), 2));
        try {
            (void)TextFile::load(path, TextFile::defaultTuning(), 2);
        } catch (const EListCapacityError &error) {
            QCOMPARE(error.message(), QStringLiteral("Impossible d'insérer une ligne"));
        }
    }

    // Pieces decoded in parallel give what one pass gives, whatever the pieces and the threads.
    void parallelPiecesMatchOnePass_data()
    {
        QTest::addColumn<QByteArray>("ansiCodeSet");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("threads");
        const auto ansi = int(TextEncoding::Kind::Ansi), utf8 = int(TextEncoding::Kind::Utf8);
        const auto le = int(TextEncoding::Kind::Utf16LE), be = int(TextEncoding::Kind::Utf16BE);
        // Each row runs once with all of the pool's threads and once with two.
        const int all = QThreadPool::globalInstance()->maxThreadCount();
        for (int threads : {all, 2}) {
            QTest::addRow("Windows-1252, %d threads", threads)
                << QByteArray("windows-1252") << QByteArray() << ansi << threads;
            QTest::addRow("ANSI UTF-8, %d threads", threads)
                << QByteArray("UTF-8") << QByteArray() << ansi << threads;
            QTest::addRow("UTF-8, %d threads", threads)
                << QByteArray("windows-1252") << QByteArray("\xEF\xBB\xBF") << utf8 << threads;
            QTest::addRow("UTF-16LE, %d threads", threads)
                << QByteArray("windows-1252") << QByteArray("\xFF\xFE") << le << threads;
            QTest::addRow("UTF-16BE, %d threads", threads)
                << QByteArray("windows-1252") << QByteArray("\xFE\xFF") << be << threads;
        }
    }
    void parallelPiecesMatchOnePass()
    {
        QFETCH(QByteArray, ansiCodeSet);
        QFETCH(QByteArray, mark);
        QFETCH(int, kind);
        QFETCH(int, threads);
        TextEncoding::setAnsiCodeSetForTests(ansiCodeSet);
        QThreadPool *pool = QThreadPool::globalInstance();
        const int previousThreads = pool->maxThreadCount();
        // The pool is set to the row's thread count and set back at the end.
        pool->setMaxThreadCount(threads);
        // The seed differs by kind, so each encoding gets its own texts, and the same ones on
        // every run.
        std::mt19937 random(20240611u + unsigned(kind));
        for (int round = 0; round < 6; ++round) {
            const QByteArray bytes =
                mark + randomBytes(random, TextEncoding::Kind(kind), 20000 + round * 7001);
            const QString path = fileWith(bytes);
            // The serial load is the reference for every piece size.
            const QStringList onePass = toStringList(TextFile::load(path, kSerialTuning).lines);
            // More than 1000 lines ensure that the pieces cut through many lines.
            QVERIFY(onePass.size() > 1000);
            const TextFile::Reader reader(path);
            // Piece sizes of 1 and 61 bytes make boundaries fall inside lines, sequences and code
            // units.
            for (std::size_t pieceSize : {1u, 61u, 4096u}) {
                const ParallelTuning tuning{0, pieceSize, 500};
                QCOMPARE(toStringList(TextFile::load(path, tuning).lines), onePass);
                // What is kept in one pass, line by line, is read from the same lines.
                if (reader.readsInOnePass()) {
                    const std::optional<EntryList> kept =
                        reader.keptOfLines(keeper<KeepsEveryLine>(), tuning);
                    QVERIFY(kept);
                    QCOMPARE(toStringList(*kept), onePass);
                }
            }
        }
        pool->setMaxThreadCount(previousThreads);
    }

    // Where Qt's decoder is exact (valid UTF-8, single-byte code sets), one pass gives the lines
    // of the rule over Qt's text.
    void onePassMatchesTheRule()
    {
        std::mt19937 random(7);
        QString text;
        // Every piece is a single BMP unit that windows-1252 can also encode, so both files carry
        // the same text.
        const char16_t pieces[] = {u'a', u'\r', u'\n', 0, 0xE9, 0x20AC, 0x2019};
        for (int i = 0; i < 50000; ++i)
            text.append(QChar(pieces[random() % std::size(pieces)]));
        // The emoji adds a four-byte UTF-8 sequence, which the windows-1252 file leaves out.
        const QString withEmoji = text + QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString utf8Path = fileWith("\xEF\xBB\xBF" + withEmoji.toUtf8());
        QCOMPARE(toStringList(TextFile::load(utf8Path).lines), linesByRule(withEmoji));
        // The same file read in one-byte pieces must give the same lines.
        QCOMPARE(toStringList(TextFile::load(utf8Path, ParallelTuning{0, 1, 64}).lines),
                 linesByRule(withEmoji));
        TextEncoding::setAnsiCodeSetForTests("windows-1252");
        // The file is encoded with Qt's encoder, and decoding must give the text back exactly.
        const QString ansiPath = fileWith(QStringEncoder("windows-1252").encode(text));
        QCOMPARE(toStringList(TextFile::load(ansiPath, ParallelTuning{0, 1, 64}).lines), linesByRule(text));
    }
};

QTEST_GUILESS_MAIN(TestTextFileLoad)
#include "tst_textfileload.moc"
