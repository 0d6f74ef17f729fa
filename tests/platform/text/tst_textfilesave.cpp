#include "exception.h"
#include "systemerror.h"
#include "textfile.h"
#include "textfixtures.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Flushes to the disk pass through here, from this program and from Qt alike (the executable's
// definitions come before the C library's): each is noted while a path is watched, with the file
// flushed and the file at that path at that moment, and fails with g_syncFailure while that is set.
struct SyncRecord
{
    ino_t synced;
    ino_t atPath;
};
std::vector<SyncRecord> g_syncs;
QByteArray g_watchedPath;
int g_syncFailure = 0;

ino_t nodeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

int spiedSync(int fd, long call)
{
    if (!g_watchedPath.isEmpty()) {
        struct stat synced, atPath;
        if (::fstat(fd, &synced) == 0)
            g_syncs.push_back(
                {synced.st_ino, ::stat(g_watchedPath.constData(), &atPath) == 0 ? atPath.st_ino : 0});
    }
    if (g_syncFailure != 0) {
        errno = g_syncFailure;
        return -1;
    }
    return int(::syscall(call, fd));
}

const QString kNoNamespaces = QStringLiteral("no namespaces");

// Runs `run` in a child process and gives what it returned, or nothing when the child failed.
std::optional<QStringList> inChildProcess(const std::function<QStringList()> &run)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        ::close(channel[0]);
        const QByteArray found = run().join('\n').toUtf8();
        const bool sent = ::write(channel[1], found.constData(), std::size_t(found.size())) == found.size();
        _exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray found;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        found.append(buffer, got);
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return QString::fromUtf8(found).split('\n');
}

// In the calling (single-threaded) process: a user and mount namespace of its own, in which a
// tmpfs of 64 KiB is mounted on `folder`. Needs no privilege where user namespaces are allowed.
bool mountSmallFileSystem(const QString &folder)
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    const auto writeFile = [](const char *path, const QByteArray &text) {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        const bool written =
            fd >= 0 && ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
        if (fd >= 0)
            ::close(fd);
        return written;
    };
    return writeFile("/proc/self/setgroups", "deny") &&
           writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") &&
           writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1") &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("parvane-test", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0;
}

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
    if (geteuid() != 0)
        return run();
    const std::optional<QStringList> code = inChildProcess(
        [&] { return QStringList{QString::number(setgid(65534) == 0 && setuid(65534) == 0 ? run() : 99)}; });
    return code ? code->constFirst().toInt() : 98;
}

TextEncoding encodingOf(int kind)
{
    switch (TextEncoding::Kind(kind)) {
    case TextEncoding::Kind::Utf8:
        return TextEncoding::utf8();
    case TextEncoding::Kind::Utf16LE:
        return TextEncoding::utf16LE();
    case TextEncoding::Kind::Utf16BE:
        return TextEncoding::utf16BE();
    case TextEncoding::Kind::Ansi:
        break;
    }
    return TextEncoding::ansi();
}

} // namespace

extern "C" int fsync(int fd)
{
    return spiedSync(fd, SYS_fsync);
}

extern "C" int fdatasync(int fd)
{
    return spiedSync(fd, SYS_fdatasync);
}

class TestTextFileSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        TextEncoding::setAnsiCodeSetForTests("windows-1252");
    }

    // The bytes of a save: the mark of the encoding written, then every entry and CR LF in it. A
    // save never turns a character into another: a list that its kept encoding cannot hold is
    // saved as UTF-8 with its mark instead, or, when it holds a stray surrogate (only a UTF-16 file
    // can give one), as UTF-16 with its mark. The save gives the encoding it wrote, and the file
    // loads back as exactly the same entries in that encoding. A list that fits is saved as ever.
    void savedBytes_data()
    {
        QTest::addColumn<QByteArray>("ansiCodeSet");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("written");
        QTest::addColumn<QByteArray>("bytes");
        const auto ansi = int(TextEncoding::Kind::Ansi), utf8 = int(TextEncoding::Kind::Utf8);
        const auto le = int(TextEncoding::Kind::Utf16LE), be = int(TextEncoding::Kind::Utf16BE);
        const QString ete = QStringLiteral("été");
        const QByteArray utf8Mark("\xEF\xBB\xBF");
        const QString cyrillic = QStringLiteral("пётр@пример.рф");
        const QString lone = QString("a") + QChar(0xD800) + "@x";
        const QByteArray loneLE("a\0\x00\xD8@\0x\0\r\0\n\0", 12);

        QTest::addRow("ANSI 1252") << QByteArray("windows-1252") << ansi << QStringList{"a", "b"} << ansi
                                   << QByteArray("a\r\nb\r\n");
        QTest::addRow("ANSI 1252 accents")
            << QByteArray("windows-1252") << ansi << QStringList{ete, QString::fromUtf8("€")} << ansi
            << QByteArray("\xE9t\xE9\r\n\x80\r\n");
        QTest::addRow("ANSI UTF-8 has its mark") << QByteArray("UTF-8") << ansi << QStringList{ete} << ansi
                                                 << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n");
        QTest::addRow("UTF-8") << QByteArray("windows-1252") << utf8 << QStringList{ete, ""} << utf8
                               << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n\r\n");
        QTest::addRow("UTF-8 astral")
            << QByteArray("windows-1252") << utf8 << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80"), "a"}
            << utf8 << QByteArray("\xEF\xBB\xBF\xF0\x9F\x98\x80\r\na\r\n");
        QTest::addRow("UTF-16LE") << QByteArray("windows-1252") << le << QStringList{"a", lone} << le
                                  << QByteArray("\xFF\xFE"
                                                "a\0\r\0\n\0",
                                                8) +
                                         loneLE;
        QTest::addRow("UTF-16BE") << QByteArray("windows-1252") << be << QStringList{"a"} << be
                                  << QByteArray("\xFE\xFF\0a\0\r\0\n", 8);
        QTest::addRow("empty ANSI list")
            << QByteArray("windows-1252") << ansi << QStringList{} << ansi << QByteArray();
        QTest::addRow("empty UTF-8 list")
            << QByteArray("windows-1252") << utf8 << QStringList{} << utf8 << QByteArray("\xEF\xBB\xBF");
        QTest::addRow("empty entry") << QByteArray("windows-1252") << ansi << QStringList{""} << ansi
                                     << QByteArray("\r\n");

        QTest::addRow("Cyrillic in Windows-1252: UTF-8")
            << QByteArray("windows-1252") << ansi << QStringList{"jean@x.fr", cyrillic} << utf8
            << utf8Mark + "jean@x.fr\r\n" + cyrillic.toUtf8() + "\r\n";
        QTest::addRow("KOI8-R holds Cyrillic")
            << QByteArray("KOI8-R") << ansi << QStringList{cyrillic} << ansi
            << QByteArray("\xD0\xA3\xD4\xD2@\xD0\xD2\xC9\xCD\xC5\xD2.\xD2\xC6\r\n");
        QTest::addRow("accent in Shift_JIS: UTF-8")
            << QByteArray("Shift_JIS") << ansi << QStringList{QStringLiteral("café@x.jp")} << utf8
            << utf8Mark + QStringLiteral("café@x.jp\r\n").toUtf8();
        QTest::addRow("surrogate pair in Windows-1252: UTF-8")
            << QByteArray("windows-1252") << ansi << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80@x")}
            << utf8 << QByteArray("\xEF\xBB\xBF\xF0\x9F\x98\x80@x\r\n");
        QTest::addRow("GB18030 holds every character")
            << QByteArray("GB18030") << ansi
            << QStringList{cyrillic, QStringLiteral("中文@例子.中国"),
                           QString::fromUtf8("\xF0\x9F\x98\x80@x")}
            << ansi
            << QByteArray(QStringEncoder("GB18030").encode(cyrillic +
                                                           QStringLiteral("\r\n中文@例子.中国\r\n") +
                                                           QString::fromUtf8("\xF0\x9F\x98\x80@x\r\n")));
        QTest::addRow("stray surrogate in GB18030: UTF-16")
            << QByteArray("GB18030") << ansi << QStringList{lone} << le << "\xFF\xFE" + loneLE;
        QTest::addRow("stray surrogate in Windows-1252: UTF-16")
            << QByteArray("windows-1252") << ansi << QStringList{"b@y", lone} << le
            << QByteArray("\xFF\xFE"
                          "b\0@\0y\0\r\0\n\0",
                          12) +
                   loneLE;
        QTest::addRow("stray surrogate in UTF-8: UTF-16")
            << QByteArray("windows-1252") << utf8 << QStringList{lone} << le << "\xFF\xFE" + loneLE;
        QTest::addRow("stray surrogate, the ANSI code set is UTF-8: UTF-16")
            << QByteArray("UTF-8") << ansi << QStringList{lone} << le << "\xFF\xFE" + loneLE;
        QTest::addRow("stray surrogate in UTF-16BE")
            << QByteArray("windows-1252") << be << QStringList{lone} << be
            << QByteArray("\xFE\xFF\0a\xD8\x00\0@\0x\0\r\0\n", 14);
    }
    void savedBytes()
    {
        QFETCH(QByteArray, ansiCodeSet);
        QFETCH(int, kept);
        QFETCH(QStringList, entries);
        QFETCH(int, written);
        QFETCH(QByteArray, bytes);
        TextEncoding::setAnsiCodeSetForTests(ansiCodeSet);
        const QString path = m_dir.filePath("saved.txt");
        writeBytes(path, QByteArray(100, 'x')); // a longer former file leaves nothing behind
        const TextEncoding encoding = TextFile::save(path, toEntryList(entries), encodingOf(kept));
        QCOMPARE(int(encoding.kind()), written);
        QCOMPARE(readBytes(path), bytes);
        const TextFile::Content loaded = TextFile::load(path);
        QCOMPARE(toStringList(loaded.lines), entries);
        QVERIFY(loaded.encoding == (encoding.isUtf8() ? TextEncoding::utf8() : encoding));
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
        QVERIFY2(message.startsWith(prefix), qPrintable(message));
        QVERIFY(message.size() > prefix.size());
        QVERIFY(!message.endsWith(u'.'));
        QCOMPARE(readBytes(m_dir.filePath("plain.txt")), QByteArray("x"));
    }

    // Folder and file permissions, checked as the unprivileged user "nobody" in a child process,
    // since root writes anyway. A read-only file is refused, and so is a new file in a folder that
    // takes no new file; a writable file in such a folder cannot be replaced by a new one, so it
    // is overwritten in place, and nothing else appears in the folder.
    void permissionsAsUnprivilegedUser_data()
    {
        QTest::addColumn<QString>("folderMode"); // octal
        QTest::addColumn<QString>("fileMode");   // octal; empty: no file there before
        QTest::addColumn<bool>("written");
        QTest::addRow("read-only file") << "777"
                                        << "444" << false;
        QTest::addRow("new file in a folder that takes none") << "555"
                                                              << "" << false;
        QTest::addRow("writable file in a folder that takes no new file") << "555"
                                                                          << "666" << true;
        QTest::addRow("writable file in a writable folder") << "777"
                                                            << "666" << true;
    }
    void permissionsAsUnprivilegedUser()
    {
        QFETCH(QString, folderMode);
        QFETCH(QString, fileMode);
        QFETCH(bool, written);
        const QString folder = m_dir.filePath("shared");
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir(m_dir.path()).mkpath("shared"));
        const QString path = folder + "/ADRESSES.TXT";
        const QByteArray former = "ancien contenu, plus long que la liste\r\n";
        if (!fileMode.isEmpty()) {
            writeBytes(path, former);
            QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(fileMode.toUInt(nullptr, 8))), 0);
        }
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), mode_t(folderMode.toUInt(nullptr, 8))), 0);
        QCOMPARE(chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        const ino_t formerNode = nodeOf(path);
        const QStringList listing =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const int result = asUnprivileged([&] {
            const QString message = saveError(path, toEntryList({"a@b.fr"}), TextEncoding::ansi());
            if (written)
                return message.isEmpty() ? 0 : 1;
            const QString prefix = QStringLiteral("Impossible de créer le fichier \"%1\". ").arg(path);
            return message == prefix + systemErrorText(EACCES) ? 0 : 2;
        });
        chmod(QFile::encodeName(folder).constData(), 0777);
        QCOMPARE(result, 0);
        QCOMPARE(readBytes(path), written              ? QByteArray("a@b.fr\r\n")
                                  : fileMode.isEmpty() ? "<missing>"
                                                       : former);
        QStringList expected = listing;
        if (listing.isEmpty() && written)
            expected.append("ADRESSES.TXT");
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
        // In place where no new file can be made; replaced by a new file wherever it can.
        if (written && folderMode == "555")
            QCOMPARE(nodeOf(path), formerNode);
        else if (written)
            QVERIFY(nodeOf(path) != formerNode);
    }

    // A write that fails part way raises the error with the system's reason and leaves the former
    // file whole, with no temporary file beside it. Each fault is made in a child process, so that
    // it holds for root and touches nothing of the test's own: a file-size limit (RLIMIT_FSIZE,
    // SIGXFSZ ignored: EFBIG), a small file system of the child's own that fills up (a tmpfs of
    // 64 KiB in a user and mount namespace: ENOSPC), and a flush to the disk that fails (fsync
    // answering EIO, as a failing disk does).
    void failedWriteNamesTheReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("errorNumber");
        QTest::addRow("file-size limit") << "size limit" << EFBIG;
        QTest::addRow("full file system") << "full" << ENOSPC;
        QTest::addRow("flush to the disk fails") << "sync" << EIO;
    }
    void failedWriteNamesTheReason()
    {
        QFETCH(QString, fault);
        QFETCH(int, errorNumber);
        const QString folder = m_dir.filePath("target");
        QVERIFY(QDir(m_dir.path()).mkpath("target"));
        const QString path = folder + "/kept.txt";
        QStringList entries;
        for (int i = 0; i < 20000; ++i)
            entries.append(QStringLiteral("adresse%1@exemple.fr").arg(i));
        const EntryList list = toEntryList(entries);
        const QByteArray former = "former content\r\n";

        // The child's findings, one per line: the message, then what the folder holds, then the
        // former file's bytes as hex.
        const std::optional<QStringList> found = inChildProcess([&]() -> QStringList {
            if (fault == "size limit") {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{64 * 1024, RLIM_INFINITY};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return {"setrlimit failed"};
            } else if (fault == "full" && !mountSmallFileSystem(folder)) {
                return {kNoNamespaces};
            }
            writeBytes(path, former);
            if (fault == "sync")
                g_syncFailure = errorNumber;
            const QString message = saveError(path, list, TextEncoding::ansi());
            g_syncFailure = 0;
            return {message,
                    QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join('/'),
                    QString::fromLatin1(readBytes(path).toHex())};
        });
        QVERIFY(found);
        if (found->value(0) == kNoNamespaces)
            QSKIP("a file system of one's own needs user namespaces, which this system does not allow");
        QCOMPARE(found->size(), 3);
        QCOMPARE(found->at(0), QStringLiteral("Impossible d'écrire dans le fichier \"%1\". %2")
                                   .arg(path, systemErrorText(errorNumber)));
        QCOMPARE(found->at(1), QStringLiteral("kept.txt"));
        QCOMPARE(found->at(2), QString::fromLatin1(former.toHex()));
    }

    // The new file is on the disk (fsync) before it takes the former one's name, so that a power
    // cut leaves the one or the other whole; in place, it is on the disk before the save ends.
    void newFileReachesTheDiskBeforeItReplacesTheFormer()
    {
        const QString path = m_dir.filePath("durable.txt");
        writeBytes(path, "former\r\n");
        const ino_t formerNode = nodeOf(path);
        g_syncs.clear();
        g_watchedPath = QFile::encodeName(path);
        TextFile::save(path, toEntryList({"a@b.fr"}), TextEncoding::ansi());
        g_watchedPath.clear();
        const ino_t newNode = nodeOf(path);
        QVERIFY(newNode != formerNode);
        QCOMPARE(readBytes(path), QByteArray("a@b.fr\r\n"));
        const auto syncedFirst = std::find_if(g_syncs.begin(), g_syncs.end(), [&](const SyncRecord &sync) {
            return sync.synced == newNode && sync.atPath == formerNode;
        });
        QVERIFY2(syncedFirst != g_syncs.end(), "the new file was not flushed while the former one stood");
    }
};

QTEST_GUILESS_MAIN(TestTextFileSave)
#include "tst_textfilesave.moc"
