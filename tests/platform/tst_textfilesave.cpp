/*
 * Tests TextFile::save. It checks the exact bytes written for ANSI (through a code set chosen for
 * the test), UTF-8 and UTF-16, with CRLF after every entry, and that characters the code page
 * lacks are replaced as Qt's encoder does. It also checks that loading then saving gives the same
 * bytes, and the EFCreateError messages for files that cannot be created or written. A failed save
 * must leave the former file whole and no temporary file. Permission checks move to an
 * unprivileged child process when run as root, and write failures come from RLIMIT_FSIZE.
 */
#include "exception.h"
#include "systemerror.h"
#include "textfile.h"
#include "textfixtures.h"

#include <csignal>
#include <functional>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the EFCreateError message, or an empty string when the save succeeds. Both the "créer"
// and the "écrire" messages arrive through this catch.
QString saveError(const QString &path, const EntryList &entries, TextEncoding encoding)
{
    try {
        TextFile::save(path, entries, encoding);
    } catch (const EFCreateError &error) {
        return error.message();
    }
    return QString();
}

// Root writes read-only files anyway: the check then runs in a child that has become "nobody".
// Returns the child's exit code, or the function's result where the test is not root.
int asUnprivileged(const std::function<int()> &run)
{
    // Run without root, the function runs in this process and its result is returned directly.
    if (geteuid() != 0)
        return run();
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed first, because after giving up the root user ID the process may no
        // longer change its group. 99 reports that dropping privileges failed.
        const int code = setgid(65534) == 0 && setuid(65534) == 0 ? run() : 99;
        // _exit ends the child without running the parent's exit handlers or Qt's cleanup a second
        // time.
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 98 means the child did not exit normally, for example because a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

} // namespace

class TestTextFileSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Resets the code set before each test, since savedBytes and unencodableAsQtReplacesThem
        // change it.
        TextEncoding::setAnsiCodeSetForTests("windows-1252");
    }

    void savedBytes_data()
    {
        QTest::addColumn<QByteArray>("ansiCodeSet");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("bytes");
        const auto ansi = int(TextEncoding::Kind::Ansi), utf8 = int(TextEncoding::Kind::Utf8);
        const auto le = int(TextEncoding::Kind::Utf16LE), be = int(TextEncoding::Kind::Utf16BE);
        const QString ete = QStringLiteral("été");
        const QString lone = QString("a") + QChar(0xD800);

        QTest::addRow("ANSI 1252") << QByteArray("windows-1252") << QStringList{"a", "b"} << ansi
                                   << QByteArray("a\r\nb\r\n");
        QTest::addRow("ANSI 1252 accents")
            << QByteArray("windows-1252") << QStringList{ete, QString::fromUtf8("€")} << ansi
            << QByteArray("\xE9t\xE9\r\n\x80\r\n");
        QTest::addRow("ANSI UTF-8 has its mark") << QByteArray("UTF-8") << QStringList{ete} << ansi
                                                 << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n");
        QTest::addRow("UTF-8") << QByteArray("windows-1252") << QStringList{ete, ""} << utf8
                               << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n\r\n");
        QTest::addRow("UTF-8 astral and stray surrogate")
            << QByteArray("windows-1252") << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80"), lone} << utf8
            << QByteArray("\xEF\xBB\xBF\xF0\x9F\x98\x80\r\na\xEF\xBF\xBD\r\n");
        // An unpaired surrogate gets a substitute sequence in UTF-8, while UTF-16LE writes it as
        // its own unit.
        QTest::addRow("UTF-16LE") << QByteArray("windows-1252") << QStringList{"a", lone} << le
                                  << QByteArray("\xFF\xFE"
                                                "a\0\r\0\n\0a\0\x00\xD8\r\0\n\0",
                                                16);
        QTest::addRow("UTF-16BE") << QByteArray("windows-1252") << QStringList{"a"} << be
                                  << QByteArray("\xFE\xFF\0a\0\r\0\n", 8);
        QTest::addRow("empty ANSI list")
            << QByteArray("windows-1252") << QStringList{} << ansi << QByteArray();
        QTest::addRow("empty UTF-8 list")
            << QByteArray("windows-1252") << QStringList{} << utf8 << QByteArray("\xEF\xBB\xBF");
        QTest::addRow("empty entry") << QByteArray("windows-1252") << QStringList{""} << ansi
                                     << QByteArray("\r\n");
    }
    void savedBytes()
    {
        QFETCH(QByteArray, ansiCodeSet);
        QFETCH(QStringList, entries);
        QFETCH(int, kind);
        QFETCH(QByteArray, bytes);
        TextEncoding::setAnsiCodeSetForTests(ansiCodeSet);
        const QString path = m_dir.filePath("saved.txt");
        // At 100 bytes, the former file is longer than any expected output, so leftover bytes
        // would show that the file was not truncated.
        writeBytes(path, QByteArray(100, 'x')); // a longer former file leaves nothing behind
        TextEncoding encoding = TextEncoding::ansi();
        if (kind == int(TextEncoding::Kind::Utf8))
            encoding = TextEncoding::utf8();
        else if (kind == int(TextEncoding::Kind::Utf16LE))
            encoding = TextEncoding::utf16LE();
        else if (kind == int(TextEncoding::Kind::Utf16BE))
            encoding = TextEncoding::utf16BE();
        TextFile::save(path, toEntryList(entries), encoding);
        QCOMPARE(readBytes(path), bytes);
    }

    // Characters the code page lacks are replaced as Qt's conversion replaces them (ICU's
    // substitute, SUB 0x1A, for Windows-1252), a surrogate pair by one substitute.
    void unencodableAsQtReplacesThem_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addRow("Windows-1252") << QByteArray("windows-1252");
        QTest::addRow("ISO-8859-1") << QByteArray("ISO-8859-1");
        QTest::addRow("Shift_JIS") << QByteArray("Shift_JIS");
    }
    void unencodableAsQtReplacesThem()
    {
        QFETCH(QByteArray, codeSet);
        TextEncoding::setAnsiCodeSetForTests(codeSet);
        const QStringList entries{QString::fromUtf8("aő中€é"), QString::fromUtf8("x\xF0\x9F\x98\x80y"),
                                  QString("s") + QChar(0xD800), QString(QChar(0xDC00)) + "t", "plain"};
        const QString path = m_dir.filePath("ansi.txt");
        TextFile::save(path, toEntryList(entries), TextEncoding::ansi());
        QStringEncoder encoder(codeSet.constData());
        // The expected bytes come from QStringEncoder for the same code set, applied to the
        // entries joined by CRLF with a final CRLF.
        QCOMPARE(readBytes(path), QByteArray(encoder.encode(entries.join("\r\n") + "\r\n")));
        if (codeSet == "windows-1252")
            QCOMPARE(readBytes(path).left(3), QByteArray("a\x1A\x1A"));
    }

    // A list loaded from a file saves to the same bytes in the encoding the load found.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("UTF-8 mark only") << QByteArray("\xEF\xBB\xBF");
        QTest::addRow("UTF-8") << QByteArray("\xEF\xBB\xBF\xC3\xA9\r\nb\r\n");
        QTest::addRow("UTF-16LE") << QByteArray("\xFF\xFE"
                                                "a\0\r\0\n\0",
                                                8);
        QTest::addRow("UTF-16BE") << QByteArray("\xFE\xFF\0a\0\r\0\n", 8);
        QTest::addRow("Windows-1252") << QByteArray("\xE9\r\n\x80\r\n");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        const QString source = m_dir.filePath("source.txt");
        const QString target = m_dir.filePath("target.txt");
        writeBytes(source, bytes);
        const TextFile::Content content = TextFile::load(source);
        // The encoding that load detected is fed back unchanged into save.
        TextFile::save(target, content.lines, content.encoding);
        QCOMPARE(readBytes(target), bytes);
    }

    void cannotCreate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("a folder where the file goes") << "folder";
        QTest::addRow("parent is a file") << "plain.txt/x.txt";
        QTest::addRow("missing folder") << "missing/x.txt";
    }
    void cannotCreate()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir.path()).mkpath("folder"));
        writeBytes(m_dir.filePath("plain.txt"), "x");
        const QString message = saveError(m_dir.filePath(name), toEntryList({"a"}), TextEncoding::ansi());
        const QString prefix =
            QStringLiteral("Impossible de créer le fichier \"%1\". ").arg(m_dir.filePath(name));
        // The message is the prefix plus a system error text, with no final period; the size check
        // shows a reason was appended.
        QVERIFY2(message.startsWith(prefix), qPrintable(message));
        QVERIFY(message.size() > prefix.size());
        QVERIFY(!message.endsWith(u'.'));
        QCOMPARE(readBytes(m_dir.filePath("plain.txt")), QByteArray("x"));
    }

    // Without write permission, checked as an unprivileged user since root writes anyway.
    void readOnlyFileOrFolder()
    {
        const QString folder = m_dir.filePath("shared");
        QVERIFY(QDir(m_dir.path()).mkpath("shared"));
        const QString readOnlyFile = folder + "/readonly.txt";
        writeBytes(readOnlyFile, "former");
        // The file is read-only for everyone. "shared" is 0777 so the child could create files
        // there, which means the refusal comes from the file itself. The parent folder is 0755 so
        // the child can reach it.
        QVERIFY(QFile::setPermissions(readOnlyFile, QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup));
        chmod(QFile::encodeName(folder).constData(), 0777);
        chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        const QString lockedFolder = m_dir.filePath("locked");
        QVERIFY(QDir(m_dir.path()).mkpath("locked"));
        // At 0555, the locked folder forbids creating x.txt.
        chmod(QFile::encodeName(lockedFolder).constData(), 0555);

        const int result = asUnprivileged([&] {
            const QString fileMessage = saveError(readOnlyFile, toEntryList({"new"}), TextEncoding::ansi());
            const QString expected = QStringLiteral("Impossible de créer le fichier \"%1\". %2")
                                         .arg(readOnlyFile, systemErrorText(EACCES));
            // The message must end with exactly the system text for EACCES. The return codes 1 and
            // 2 tell which check failed.
            if (fileMessage != expected)
                return 1;
            const QString folderMessage =
                saveError(lockedFolder + "/x.txt", toEntryList({"new"}), TextEncoding::ansi());
            if (!folderMessage.startsWith(
                    QStringLiteral("Impossible de créer le fichier \"%1/x.txt\". ").arg(lockedFolder)))
                return 2;
            return 0;
        });
        QCOMPARE(result, 0);
        QCOMPARE(readBytes(readOnlyFile), QByteArray("former"));
        QVERIFY(!QFile::exists(lockedFolder + "/x.txt"));
    }

    // A write that fails part way (here at a file-size limit, with SIGXFSZ ignored so that the
    // write reports EFBIG) raises the error and leaves the former file whole.
    void failedWriteKeepsTheFormerFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.txt");
        writeBytes(path, "former content\r\n");
        QStringList entries;
        // Each entry takes 20 bytes plus its digits, counting CRLF. Over i = 0 to 19999 the digits
        // add 88,890, for 488,890 bytes in all, far past the 64 KiB limit.
        for (int i = 0; i < 20000; ++i)
            entries.append(QStringLiteral("adresse%1@exemple.fr").arg(i));
        const EntryList list = toEntryList(entries);

        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const QString message = saveError(path, list, TextEncoding::ansi());
        // Restored before any check, so a failure cannot leave the limit on for later tests.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY2(message.startsWith(QStringLiteral("Impossible d'écrire dans le fichier \"%1\". ").arg(path)),
                 qPrintable(message));
        QVERIFY(!message.endsWith(u'.'));
        QCOMPARE(readBytes(path), QByteArray("former content\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.txt"}); // no temporary file left
        TextFile::save(path, list, TextEncoding::ansi()); // and without the limit it goes through
        // The entries are all ASCII, so characters equal bytes: the 488,890 computed above.
        QCOMPARE(readBytes(path).size(), qsizetype(entries.join("\r\n").size() + 2));
    }
};

QTEST_GUILESS_MAIN(TestTextFileSave)
#include "tst_textfilesave.moc"
