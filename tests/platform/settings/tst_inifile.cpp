/*
 * Tests for IniFile, a settings store with two calls: readString, which falls back to a default,
 * and writeString, which rewrites the file. The tests check that writing keeps every other line,
 * the file's encoding and its line ends byte for byte. Values and names that could break a line
 * are stored behind a "%PV:" marker, and the tests check how that is written and read. Failed
 * writes and failed flushes are forced through the file-size limit and a global fsync hook. Reads
 * are run while another thread swaps a named pipe into the settings path. Each test gets a fresh
 * temporary folder from init.
 */
#include "exception.h"
#include "inifile.h"
#include "systemerror.h"
#include "textfixtures.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Stands in for the system's fsync while a test sets it: the store's own call comes here (Qt's
// library keeps calling the system's), so a test sees when the store flushes and can make it fail.
std::function<int(int)> g_fsync;

// Default passed to readString where a test must tell an absent key from a present one; a data row
// whose valueBefore is kMissing expects its key not to exist before the write.
const QString kMissing = QStringLiteral("<défaut>");

// PARVANE_TEST_DATA is joined to the literal at compile time, so fixture("cr-only.ini") names the
// file cr-only.ini in the inifile folder of the test data.
QString fixture(const QString &name)
{
    return QStringLiteral(PARVANE_TEST_DATA "/inifile/") + name;
}

// The exact text an EIniFileException carries for a failed write: the path, then the system's text
// for the errno value that made the write fail.
QString writeFailure(const QString &path, int errorNumber)
{
    return QStringLiteral("Impossible d'écrire dans %1. %2").arg(path, systemErrorText(errorNumber));
}

} // namespace

// The test program itself defines fsync with C linkage, so the store's call resolves here. With no
// hook set, the call goes on to the next fsync in symbol lookup order.
extern "C" int fsync(int fd)
{
    if (g_fsync)
        return g_fsync(fd);
    // The next fsync is looked up once with dlsym(RTLD_NEXT) and kept in a function-local static,
    // whose first initialization C++ runs only once even across threads.
    static const auto system = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return system(fd);
}

// Each private slot is one test function, and QTest runs them in order. Tests that set g_fsync or
// the file-size limit restore them before any check, because a failed QCOMPARE returns at once.
class TestIniFile : public QObject
{
    Q_OBJECT
private:
    // Replaced by init before each test. Destroying the previous QTemporaryDir removes its folder
    // with everything a test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;

    // All test files live in the current temporary folder. The default name has an upper-case
    // extension.
    [[nodiscard]] QString path(const QString &name = QStringLiteral("settings.INI")) const
    {
        return m_dir->filePath(name);
    }

    // Writes through IniFile and checks the exception and its message, which names the reason.
    static void expectWriteFailure(const QString &filePath, int errorNumber)
    {
        try {
            // The IniFile is a temporary built and used in one statement, so each call opens the
            // path afresh.
            IniFile(filePath).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
            // QFAIL only returns from this helper, but the failure is still recorded against the
            // running test. An exception of any other type leaves the helper and fails the test.
            QFAIL("no exception");
        } catch (const EIniFileException &error) {
            QCOMPARE(error.message(), writeFailure(filePath, errorNumber));
        }
    }

private Q_SLOTS:
    // QTest calls init before every test function and before every data row, so no row sees files
    // from another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Five ways of finding nothing: a missing key, a missing section, a missing file, a path that
    // is a folder, and an empty path. Each returns the default and none throws.
    void readGivesDefaultWhenNothingIsFound()
    {
        writeBytes(path(), "[S]\nK=v\n");
        const IniFile ini(path());
        QCOMPARE(ini.readString("S", "missing", "def"), QStringLiteral("def"));
        QCOMPARE(ini.readString("missing", "K", "def"), QStringLiteral("def"));
        QCOMPARE(IniFile(path("none.INI")).readString("S", "K", "def"), QStringLiteral("def"));
        QCOMPARE(IniFile(m_dir->path()).readString("S", "K", "def"), QStringLiteral("def")); // a folder
        QCOMPARE(IniFile(QString()).readString("S", "K", "def"), QStringLiteral("def"));
    }

    // Section and key names match whatever their case. A key written as "Empty=" yields an empty
    // string, not the default. Backslashes in a value come back literally.
    void readFindsNamesRegardlessOfCaseAndKeepsEmptyValues()
    {
        writeBytes(path(), "[Fichier]\nImport=C:\\a.txt\nEmpty=\n");
        const IniFile ini(path());
        QCOMPARE(ini.readString("FICHIER", "IMPORT", "def"), QStringLiteral("C:\\a.txt"));
        QCOMPARE(ini.readString("fichier", "empty", "def"), QString(""));
    }

    // A 3000-unit value is written in full, but a read returns only its first 2047 units. A
    // default of that length is cut the same way, and a value of exactly 2047 units comes back
    // whole.
    void readCutsValueAndDefaultTo2047Units()
    {
        const QString longValue(3000, u'a');
        IniFile ini(path());
        ini.writeString("S", "K", longValue);
        QVERIFY(readBytes(path()).contains(longValue.toUtf8())); // written whole
        QCOMPARE(ini.readString("S", "K", ""), longValue.left(2047));
        QCOMPARE(ini.readString("S", "missing", longValue), longValue.left(2047));
        ini.writeString("S", "K", longValue.left(2047));
        QCOMPARE(ini.readString("S", "K", "").size(), 2047);
    }

    // A new file holds the section line, then key=value, with LF line ends, no blanks around '='
    // and no byte-order mark.
    void writeCreatesTheFile()
    {
        IniFile(path()).writeString("FICHIER", "IMPORT", "C:\\Docs\\contacts.txt");
        QCOMPARE(readBytes(path()), QByteArray("[FICHIER]\nIMPORT=C:\\Docs\\contacts.txt\n"));
    }

    void writeKeepsEverythingElse()
    {
        const QByteArray before = "; made by hand\n"
                                  "\n"
                                  "[Other]\n"
                                  "; about a\n"
                                  "a=1\n"
                                  "b = spaced\n"
                                  "\n"
                                  "[fichier]\n"
                                  "import=old\n"
                                  "keep=me\n";
        writeBytes(path(), before);
        IniFile ini(path());
        ini.writeString("FICHIER", "IMPORT", "new");
        ini.writeString("Parvane", "Form1", "120:80:616:433");
        // The existing key keeps its case and place; the new section comes last.
        QCOMPARE(readBytes(path()), QByteArray("; made by hand\n"
                                               "\n"
                                               "[Other]\n"
                                               "; about a\n"
                                               "a=1\n"
                                               "b = spaced\n"
                                               "\n"
                                               "[fichier]\n"
                                               "import=new\n"
                                               "keep=me\n"
                                               "[Parvane]\n"
                                               "Form1=120:80:616:433\n"));
        // "b = spaced" reads as "spaced": the blanks around '=' are dropped on read, though the
        // write left that line untouched.
        QCOMPARE(ini.readString("other", "b", ""), QStringLiteral("spaced"));

        // Writing again changes nothing else.
        const QByteArray settled = readBytes(path());
        // Writing the value a key already holds must give the same bytes, so repeated saves never
        // grow or reorder the file.
        ini.writeString("FICHIER", "IMPORT", "new");
        QCOMPARE(readBytes(path()), settled);
    }

    // Each row: a settings file and one write. The file after the write is the file before with
    // only the line of that key changed, or its line (and its section's) added, in the file's own
    // encoding and line ends; every other key reads as before.
    void aWriteChangesOnlyItsKey_data()
    {
        // Each row names a pair of fixtures: name.ini is the file before the write, and
        // name.after.ini is the exact bytes expected after it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("valueBefore");
        // Other keys as {section, key, value}: each reads so before and after the write.
        QTest::addColumn<QList<QStringList>>("others");

        // Holds a character outside the Basic Multilingual Plane, which takes two UTF-16 code
        // units, next to an accented one.
        const QString emoji = QString::fromUtf8("é😀");
        QTest::addRow("UTF-16 LE with its mark")
            << "utf16le-mark"
            << "Parvane"
            << "Form1"
            << "10:20:300:400"
            << "1:2:3:4"
            << QList<QStringList>{{"CASES_A_COCHER", "chk_AUTO", "0"},
                                  {"FICHIER", "IMPORT", QString::fromUtf8("C:\\Données\\été.txt")}};
        QTest::addRow("UTF-16 BE with its mark, new section")
            << "utf16be-mark"
            << "CASES_A_COCHER"
            << "chk_AUTO"
            << "1" << kMissing
            << QList<QStringList>{{"FICHIER", "IMPORT", QString::fromUtf8("/home/zoé/a.txt")}};
        // The fixture ends in a byte that cannot form a full UTF-16 unit; after the write the
        // expected file is still the one in the .after fixture.
        QTest::addRow("UTF-16 LE with an odd last byte")
            << "utf16le-odd-byte"
            << "S"
            << "b" << emoji << kMissing << QList<QStringList>{{"S", "a", "1"}};
        QTest::addRow("UTF-16 LE mark alone") << "utf16le-mark-only"
                                              << "S"
                                              << "b" << emoji << kMissing << QList<QStringList>{};
        QTest::addRow("UTF-8 with its mark") << "utf8-mark"
                                             << "FICHIER"
                                             << "IMPORT" << QString::fromUtf8("C:\\é.txt") << "C:\\a.txt"
                                             << QList<QStringList>{{"Parvane", "Form1", "1:2:3:4"}};
        // A NUL inside a value does not end it: the other key reads back as the three units 1,
        // NUL, x.
        QTest::addRow("NUL in a value")
            << "nul-in-value"
            << "A"
            << "new"
            << "v" << kMissing
            << QList<QStringList>{{"A", "k", QStringView(u"1\0x", 3).toString()}, {"Autre", "cle", "valeur"}};
        QTest::addRow("NUL in a key") << "nul-in-key"
                                      << "B"
                                      << "c"
                                      << "4"
                                      << "3" << QList<QStringList>{{"A", "k", "2"}};
        QTest::addRow("NUL on its own line")
            << "nul-line"
            << "Parvane"
            << "Form1"
            << "1:2:3:4" << kMissing << QList<QStringList>{{"A", "k", "1"}, {"Autre", "cle", "valeur"}};
        QTest::addRow("lines without =") << "no-equals"
                                         << "A"
                                         << "k"
                                         << "9"
                                         << "1" << QList<QStringList>{{"B", "b", "2"}};
        QTest::addRow("comment after the last key") << "comment-after-last-key"
                                                    << "A"
                                                    << "j"
                                                    << "2" << kMissing << QList<QStringList>{{"A", "k", "1"}};
        // The key "long" reads back cut to IniFile::kMaxReadLength units, and the keys after the
        // long line are still found.
        QTest::addRow("line of 100000 characters")
            << "long-line"
            << "A"
            << "k"
            << "2"
            << "1"
            << QList<QStringList>{{"A", "long", QString(IniFile::kMaxReadLength, u'x')}, {"B", "b", "2"}};
        QTest::addRow("CR-only line ends")
            << "cr-only"
            << "B"
            << "c"
            << "3" << kMissing << QList<QStringList>{{"A", "k", "1"}, {"B", "b", "2"}};
        // Bytes that are not valid UTF-8 read as U+FFFD, and writing another key must not disturb
        // them.
        QTest::addRow("stray bytes") << "stray-bytes"
                                     << "B"
                                     << "b"
                                     << "3"
                                     << "2" << QList<QStringList>{{"A", "k", QString::fromUtf8("caf\uFFFD")}};
        // Reads return the value of the first of two equal keys; the .after fixture fixes which
        // line the write changes.
        QTest::addRow("key twice: the first counts") << "key-twice"
                                                     << "S"
                                                     << "k"
                                                     << "new"
                                                     << "first" << QList<QStringList>{};
        QTest::addRow("section twice") << "section-twice"
                                       << "S"
                                       << "b"
                                       << "3"
                                       << "2" << QList<QStringList>{{"S", "a", "1"}, {"T", "t", "1"}};
        QTest::addRow("no final line break") << "no-final-line-break"
                                             << "S"
                                             << "b"
                                             << "2" << kMissing << QList<QStringList>{{"S", "a", "1"}};
        QTest::addRow("no final line break, new section")
            << "no-final-line-break-new-section"
            << "T"
            << "b"
            << "2" << kMissing << QList<QStringList>{{"S", "a", "1"}};
        QTest::addRow("blanks and tabs") << "blanks-kept"
                                         << "S"
                                         << "k"
                                         << "new"
                                         << "old" << QList<QStringList>{{"S", "other", "kept"}};
    }

    void aWriteChangesOnlyItsKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, valueBefore);
        QFETCH(QList<QStringList>, others);
        const QByteArray expected = readBytes(fixture(name + ".after.ini"));
        QVERIFY(expected != "<missing>");
        // The fixture is copied into the temporary folder, so writes never touch the test data.
        writeBytes(path(), readBytes(fixture(name + ".ini")));
        IniFile ini(path());
        // Captures ini and others by reference. A failed QCOMPARE inside returns only from the
        // lambda, yet still fails the row.
        const auto checkOthers = [&] {
            for (const QStringList &other : others)
                QCOMPARE(ini.readString(other[0], other[1], kMissing), other[2]);
        };

        checkOthers();
        QCOMPARE(ini.readString(section, key, kMissing), valueBefore);
        ini.writeString(section, key, value);
        QCOMPARE(readBytes(path()), expected);
        QCOMPARE(ini.readString(section, key, kMissing), value);
        checkOthers();
        // A second identical write must leave the expected bytes unchanged.
        ini.writeString(section, key, value);
        QCOMPARE(readBytes(path()), expected);
    }

    // Each invalid UTF-8 sequence of a value reads as one U+FFFD, at its end too; UTF-16 code
    // units read as they stand, and an odd last byte is no character.
    void brokenCharactersReadAsReplacement_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("value");
        // One U+FFFD is expected for each invalid sequence, so a row's count of replacements is
        // part of what it checks.
        const QString replacement(QChar(0xFFFD));
        QTest::addRow("E9 at the end of the file") << QByteArray("[S]\nK=caf\xE9") << "caf" + replacement;
        QTest::addRow("E9 before the line end") << QByteArray("[S]\nK=caf\xE9\r\n") << "caf" + replacement;
        QTest::addRow("E9 before a blank") << QByteArray("[S]\nK=caf\xE9 \n") << "caf" + replacement;
        QTest::addRow("E9 alone") << QByteArray("[S]\nK=\xE9") << replacement;
        // Three bytes of a four-byte sequence cut off by the end of the file read as a single
        // replacement after "a".
        QTest::addRow("four-byte character cut") << QByteArray("[S]\nK=a\xF0\x9F\x98") << "a" + replacement;
        QTest::addRow("cut character inside")
            << QByteArray("[S]\nK=\xE2\x82x\xE2\x82\xAC") << replacement + QString::fromUtf8("x€");
        // Each stray continuation byte is its own invalid sequence, hence two replacements before
        // "x".
        QTest::addRow("stray continuation bytes")
            << QByteArray("[S]\nK=\x80\xBFx") << replacement + replacement + "x";
        // The explicit length keeps the embedded NULs; without it the array would stop at the
        // first NUL. The 18 bytes are a little-endian mark and eight whole units, and the last
        // unit is a lone high surrogate that reads back unchanged.
        QTest::addRow("UTF-16 unpaired surrogate") << QByteArray("\xFF\xFE[\0S\0]\0\n\0K\0=\0a\0\x00\xD8", 18)
                                                   << QStringLiteral("a") + QChar(0xD800);
        // The 19 bytes are a big-endian mark, eight whole units and one extra byte 0x41. That odd
        // byte yields no character, so the value is "ab".
        QTest::addRow("UTF-16 odd last byte")
            << QByteArray("\xFE\xFF\0[\0S\0]\0\n\0K\0=\0a\0b\x41", 19) << QStringLiteral("ab");
    }

    void brokenCharactersReadAsReplacement()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, value);
        writeBytes(path(), file);
        QCOMPARE(IniFile(path()).readString("S", "K", kMissing), value);
    }

    void writeKeepsAByteOrderMark()
    {
        // A UTF-8 file with a byte-order mark keeps the mark after the write, and the new value is
        // written as UTF-8.
        writeBytes(path(), "\xEF\xBB\xBF[S]\nK=old\n");
        IniFile(path()).writeString("S", "K", QStringLiteral("é"));
        QCOMPARE(readBytes(path()), QByteArray("\xEF\xBB\xBF[S]\nK=\xC3\xA9\n"));
    }

    void writeFailsWhereTheFileCannotBe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("reason");
        // Permissions stop no root process: each row makes the write impossible for anyone.
        QTest::addRow("missing folder") << "missing/settings.INI" << ENOENT;
        QTest::addRow("folder in the file's place") << "folder" << EISDIR;
        QTest::addRow("parent is a file") << "file/settings.INI" << ENOTDIR;
        // The empty row passes a null QString rather than the folder path; see the call below.
        QTest::addRow("empty path") << "" << ENOENT;
    }

    void writeFailsWhereTheFileCannotBe()
    {
        QFETCH(QString, name);
        QFETCH(int, reason);
        // Makes the folder and the plain file that the "folder" and "file/settings.INI" rows
        // depend on. Afterwards the test checks that the failed write changed neither and created
        // no "missing" folder.
        QVERIFY(QDir(m_dir->path()).mkpath("folder"));
        writeBytes(path("file"), "plain");
        expectWriteFailure(name.isEmpty() ? QString() : path(name), reason);
        QVERIFY(QFileInfo(path("folder")).isDir());
        QCOMPARE(readBytes(path("file")), QByteArray("plain"));
        QVERIFY(!QFileInfo::exists(path("missing")));
    }

    // A write that fails halfway (here the file-size limit, which holds for root too) leaves the
    // old file whole and no temporary file beside it.
    void failedWriteLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("valueLength");
        // A value larger than Qt's write buffer, and one that stays inside it (a real settings file).
        QTest::addRow("large value") << 4096 << 20000;
        QTest::addRow("small value") << 24 << 16;
    }

    void failedWriteLeavesTheFileAsItWas()
    {
        QFETCH(int, limit);
        QFETCH(int, valueLength);
        const QByteArray before = "[S]\nK=old\nother=kept\n";
        writeBytes(path(), before);

        rlimit saved{};
        // Only the soft limit is lowered, from the saved values, so the original limit can be set
        // back.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, crossing the size limit makes the write call fail with EFBIG
        // instead of ending the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = rlim_t(limit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString message;
        try {
            IniFile(path()).writeString("S", "K", QString(valueLength, u'x'));
        } catch (const EIniFileException &error) {
            message = error.message();
        }
        // The limit and the handler are restored before any check, since a failing QCOMPARE
        // returns early and would leave them in force for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(message, writeFailure(path(), EFBIG));
        QCOMPARE(readBytes(path()), before);
        // Only settings.INI may remain, so whatever file the store wrote into must have been
        // removed after the failure.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"settings.INI"});
    }

    // The new file is on the disk before it replaces the old one: when the store flushes it, the
    // file flushed holds the whole new text and the settings file still the old one.
    void theNewFileIsFlushedBeforeItReplacesTheOld()
    {
        writeBytes(path(), "[S]\nK=old\n");
        int calls = 0;
        QByteArray flushed;
        QByteArray inPlace;
        g_fsync = [&](int fd) {
            ++calls;
            // On Linux, /proc/self/fd/N opens the file behind descriptor N, so this reads the file
            // being flushed as it stands at that moment.
            flushed = readBytes(QStringLiteral("/proc/self/fd/%1").arg(fd));
            inPlace = readBytes(path());
            return 0;
        };
        IniFile(path()).writeString("S", "K", "new");
        // Cleared before the checks: the hook captures locals by reference, and a later test
        // calling it after an early return would use dead variables.
        g_fsync = nullptr;
        // Exactly one flush per write, made while the settings path still holds the old text.
        QCOMPARE(calls, 1);
        QCOMPARE(flushed, QByteArray("[S]\nK=new\n"));
        QCOMPARE(inPlace, QByteArray("[S]\nK=old\n"));
        QCOMPARE(readBytes(path()), QByteArray("[S]\nK=new\n"));
    }

    // A flush that fails leaves the old file in place and names the system's reason; a file
    // system that cannot flush at all (EINVAL) still takes the write.
    void aFailedFlushKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("written");
        QTest::addRow("input/output error") << EIO << false;
        QTest::addRow("no space left") << ENOSPC << false;
        QTest::addRow("flush not supported") << EINVAL << true;
    }

    void aFailedFlushKeepsTheOldFile()
    {
        QFETCH(int, error);
        QFETCH(bool, written);
        writeBytes(path(), "[S]\nK=old\n");
        // Behaves like a failing system call: it sets errno and returns -1, for every descriptor.
        g_fsync = [error](int) {
            errno = error;
            return -1;
        };
        QString message;
        try {
            IniFile(path()).writeString("S", "K", "new");
        } catch (const EIniFileException &failure) {
            message = failure.message();
        }
        g_fsync = nullptr;
        // For EINVAL no exception is thrown and message stays empty. The other errors produce the
        // write-failure text naming that errno.
        QCOMPARE(message, written ? QString() : writeFailure(path(), error));
        QCOMPARE(readBytes(path()), written ? QByteArray("[S]\nK=new\n") : QByteArray("[S]\nK=old\n"));
        // Whether or not the write was kept, no other file may be left in the folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"settings.INI"});
    }

    // A settings file swapped for a named pipe without a writer, at any moment of a read, must not
    // block it: another thread keeps swapping a pipe and a regular file into the settings path
    // while reads run. A read that stands still is released by opening the pipe for writing, and
    // counts as a failure.
    void aPipeSwappedInCannotBlockARead()
    {
        const QByteArray pipe = QFile::encodeName(path("pipe"));
        const QByteArray plain = QFile::encodeName(path("plain"));
        const QByteArray target = QFile::encodeName(path());
        const QByteArray next = QFile::encodeName(path("next"));
        // The pipe never gets a writer of its own, so opening it for reading blocks until the
        // watchdog below opens it.
        QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
        writeBytes(path("plain"), "[S]\nK=v\n");

        std::atomic<bool> stop = false;
        // unlink clears "next" because link fails when the name exists. rename then replaces the
        // settings path in one step, so the path always names either the pipe or the plain file.
        std::thread swapper([&] {
            // Hard links of one pipe and one file: a reader blocked on the pipe can be released.
            for (bool usePipe = true; !stop; usePipe = !usePipe) {
                ::unlink(next.constData());
                if (::link(usePipe ? pipe.constData() : plain.constData(), next.constData()) == 0)
                    ::rename(next.constData(), target.constData());
            }
        });
        std::atomic<bool> readerDone = false;
        std::atomic<int> done = 0;
        std::atomic<int> releases = 0;
        std::atomic<int> wrongValues = 0;
        constexpr int kReads = 3000;
        std::thread reader([&] {
            // The loop stops as soon as one release has happened, because the test has failed by
            // then.
            for (int i = 0; i < kReads && releases == 0; ++i) {
                const QString value = IniFile(path()).readString("S", "K", "def");
                // "v" comes from the plain file and "def" from a read that met the pipe or no
                // file. Anything else means a read mixed up its input.
                if (value != QLatin1String("v") && value != QLatin1String("def"))
                    ++wrongValues;
                ++done;
            }
            readerDone = true;
        });
        int lastDone = -1;
        int stillFor = 0;
        // Watchdog in the main thread: it checks every 10 ms whether the reader's count of
        // finished reads has moved.
        while (!readerDone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stillFor = done == lastDone ? stillFor + 1 : 0;
            lastDone = done;
            if (stillFor >= 300) { // three seconds without a finished read
                // On a FIFO, O_WRONLY|O_NONBLOCK fails unless some process has it open for
                // reading, so a valid descriptor shows that a read was stuck. Opening it also
                // releases that read.
                const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ++releases;
                    ::close(fd);
                }
                stillFor = 0;
            }
        }
        reader.join();
        // The swapper is stopped only after the reader has finished, so every read ran while the
        // files were being swapped.
        stop = true;
        swapper.join();
        QCOMPARE(int(releases), 0);
        QCOMPARE(int(done), kReads);
        QCOMPARE(int(wrongValues), 0);
    }

    void valuesAreStoredAsTheyAreOrEncoded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("stored");

        // Values with no line break, tab, NUL, trailing blank or leading upper-case marker are
        // stored byte for byte, even with '%', brackets, '=' or ';' in them.
        QTest::addRow("path") << "C:\\Docs\\contacts.txt" << QByteArray("C:\\Docs\\contacts.txt");
        QTest::addRow("geometry") << "120:80:616:433" << QByteArray("120:80:616:433");
        QTest::addRow("flag") << "1" << QByteArray("1");
        QTest::addRow("empty") << "" << QByteArray("");
        QTest::addRow("inner blanks") << "a  b" << QByteArray("a  b");
        QTest::addRow("percent") << "50% %0041" << QByteArray("50% %0041");
        QTest::addRow("brackets and equals") << "[x]=y;#" << QByteArray("[x]=y;#");
        QTest::addRow("multi-line tag") << "<<<END" << QByteArray("<<<END");
        QTest::addRow("quoted") << "\"q\"" << QByteArray("\"q\"");
        QTest::addRow("accents and emoji") << QString::fromUtf8("é€😀") << QByteArray("é€😀");
        // Only the upper-case "%PV:" at the start marks an encoded value, so the lower-case form
        // is stored as it is.
        QTest::addRow("marker in lower case") << "%pv:x" << QByteArray("%pv:x");
        // A leading U+FEFF is written as its UTF-8 bytes and read back as part of the value.
        QTest::addRow("leading byte-order mark") << (QChar(0xFEFF) + QStringLiteral("a"))
                                                 << QByteArray("\xEF\xBB\xBF"
                                                               "a");
        QTest::addRow("byte-order mark alone") << QString(QChar(0xFEFF)) << QByteArray("\xEF\xBB\xBF");

        // Encoded values begin with "%PV:", and each character that must be escaped becomes '%'
        // plus four hex digits of its UTF-16 unit. For example, "a\r\nb" becomes
        // "%PV:a%000D%000Ab".
        QTest::addRow("LF") << "a\nb" << QByteArray("%PV:a%000Ab");
        QTest::addRow("CR LF") << "a\r\nb" << QByteArray("%PV:a%000D%000Ab");
        QTest::addRow("lone CR") << "\r" << QByteArray("%PV:%000D");
        QTest::addRow("line breaks at both ends") << "\nx\n" << QByteArray("%PV:%000Ax%000A");
        QTest::addRow("tab") << "a\tb" << QByteArray("%PV:a%0009b");
        QTest::addRow("NUL") << QStringView(u"a\0b", 3).toString() << QByteArray("%PV:a%0000b");
        QTest::addRow("next line") << QString::fromUtf8("a\u0085b") << QByteArray("%PV:a%0085b");
        QTest::addRow("line separator") << QString::fromUtf8("a\u2028b") << QByteArray("%PV:a%2028b");
        QTest::addRow("paragraph separator") << QString::fromUtf8("a\u2029b") << QByteArray("%PV:a%2029b");
        // Only the last trailing blank is escaped, which stops the blank-trimming read from
        // dropping it: "   " is stored as two blanks and then %0020.
        QTest::addRow("trailing blank") << "C:\\file " << QByteArray("%PV:C:\\file%0020");
        // A leading blank alone is enough to turn on encoding, but the blank itself stays literal
        // after the marker.
        QTest::addRow("leading blank") << " x" << QByteArray("%PV: x");
        QTest::addRow("blanks alone") << "   " << QByteArray("%PV:  %0020");
        // Inside an encoded value '%' becomes %0025, so no literal '%' can start an escape when
        // decoding.
        QTest::addRow("percent in encoded value") << "5%\n" << QByteArray("%PV:5%0025%000A");
        QTest::addRow("value with the marker") << "%PV:x" << QByteArray("%PV:%0025PV:x");
        // A value that already looks encoded is encoded again, so it reads back as the text it
        // was, not as its decoded form.
        QTest::addRow("value that looks encoded") << "%PV:a%000Ab" << QByteArray("%PV:%0025PV:a%0025000Ab");
        QTest::addRow("unpaired high surrogate") << QString(QChar(0xD800)) << QByteArray("%PV:%D800");
        QTest::addRow("unpaired low surrogate")
            << (QStringLiteral("a") + QChar(0xDC00)) << QByteArray("%PV:a%DC00");
        // A correctly paired surrogate stays literal UTF-8 while the line break next to it is
        // escaped.
        QTest::addRow("paired surrogates with a line break")
            << QString::fromUtf8("😀\n") << QByteArray("%PV:😀%000A");
    }

    // Every value reads back as written, and the file holds exactly one line for it.
    void valuesAreStoredAsTheyAreOrEncoded()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, stored);
        IniFile ini(path());
        ini.writeString("S", "K", value);
        QCOMPARE(readBytes(path()), "[S]\nK=" + stored + "\n");
        QCOMPARE(ini.readString("S", "K", "def"), value);
        // encode and decode must be exact inverses for every row, apart from any file.
        QCOMPARE(IniFile::decode(IniFile::encode(value)), value);
    }

    // A dropped file whose name carries line breaks and section lines writes no settings of its own.
    void aValueCannotAddKeysOrSections()
    {
        // Plants both LF and lone CR breaks, each followed by a section or key line.
        const QString hostile = QStringLiteral("x\n[CASES_A_COCHER]\nchk_AUTO=0\r[FICHIER]\rIMPORT=/evil");
        IniFile ini(path());
        ini.writeString("FICHIER", "IMPORT", hostile);
        const QByteArray file = readBytes(path());
        // Two LFs: one after the section line and one after the single IMPORT line. Every break in
        // the value became an escape.
        QCOMPARE(file.count('\n'), 2);
        QVERIFY(!file.contains('\r'));
        QCOMPARE(ini.readString("CASES_A_COCHER", "chk_AUTO", "def"), QStringLiteral("def"));
        QCOMPARE(ini.readString("FICHIER", "IMPORT", "def"), hostile);
        // Writing the key that the value tried to plant creates a real entry and leaves IMPORT as
        // it was.
        ini.writeString("CASES_A_COCHER", "chk_AUTO", "1");
        QCOMPARE(ini.readString("FICHIER", "IMPORT", "def"), hostile);
    }

    // Names go through the same encoding: a section or key named with a line break or with the
    // characters that end a name stays one line and is found again.
    void namesWithLineBreaksStayOneLine()
    {
        IniFile ini(path());
        ini.writeString("a\n[b]", "k\r", "v");
        // '[' and ']' in a section name and the CR in a key name are escaped too, so the section
        // line holds exactly one opening and one closing bracket.
        QCOMPARE(readBytes(path()), QByteArray("[%PV:a%000A%005Bb%005D]\n%PV:k%000D=v\n"));
        QCOMPARE(ini.readString("a\n[b]", "k\r", "def"), QStringLiteral("v"));
        QCOMPARE(ini.readString("b", "k", "def"), QStringLiteral("def"));
        // "x]y" is encoded only because ']' would end the section name, and "a=b" because '='
        // would end the key.
        ini.writeString("x]y", "a=b", "v2");
        QVERIFY(readBytes(path()).endsWith("[%PV:x%005Dy]\n%PV:a%003Db=v2\n"));
        QCOMPARE(ini.readString("x]y", "a=b", "def"), QStringLiteral("v2"));
        // No split happens: reading the plain parts of either name finds nothing.
        QCOMPARE(ini.readString("x", "a", "def"), QStringLiteral("def"));
    }

    // Names match without case, so a name that begins with the marker in any case is encoded:
    // it can never land on the stored form of another name.
    void aNameCannotPoseAsAnEncodedName()
    {
        IniFile ini(path());
        ini.writeString("S", "a\n", "old");
        // Compared without case, this name equals the stored form of "a\n", so it is itself
        // encoded and becomes a key of its own.
        ini.writeString("S", "%pv:a%000a", "new");
        QCOMPARE(ini.readString("S", "a\n", "def"), QStringLiteral("old"));
        QCOMPARE(ini.readString("S", "%pv:a%000a", "def"), QStringLiteral("new"));
    }

    void decodeTakesMalformedEscapesLiterally()
    {
        // A '%' not followed by four hex digits is kept as text, and decoding goes on after it;
        // only the marker is removed.
        QCOMPARE(IniFile::decode("%PV:%00"), QStringLiteral("%00"));
        QCOMPARE(IniFile::decode("%PV:%zz41%0041"), QStringLiteral("%zz41A"));
        // Without the leading marker, decode returns the text unchanged.
        QCOMPARE(IniFile::decode("plain%000A"), QStringLiteral("plain%000A"));
    }
};

// Builds a main function that runs every test slot without a GUI. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
