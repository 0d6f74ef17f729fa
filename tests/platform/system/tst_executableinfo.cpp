/*
 * Checks ExecutableInfo on three things: the path of the running program, which a test may
 * replace; the version block read from a named ELF section; and a file's last write time. Version
 * blocks are read from this test program, which carries one through kOwnVersion, and from ELF
 * files that ExecutableFixture builds in a temporary folder. Every malformed, cut or missing input
 * must give an empty optional rather than an error.
 */
#include "executablefixture.h"
#include "executableinfo.h"
#include "textfixtures.h"

#include <cstring>
#include <elf.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// This test program carries a version block of its own, put there by the compiler and the
// linker as the program's is.
[[gnu::used, gnu::section(".parvane_version")]] const VersionBlock kOwnVersion = {
    {'P', 'V', 'V', 'E', 'R', 'S', '0', '1'}, 0x00030007u, 0x00020001u, 0, 0, "", "", "", ""};

class TestExecutableInfo : public QObject
{
    Q_OBJECT
private:
    // Removed with everything in it when the test object is destroyed; the file helper writes into
    // it.
    QTemporaryDir m_dir;

    // Gives the full path of the written file, ready to pass to the reader.
    [[nodiscard]] QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        writeBytes(path, bytes);
        return path;
    }

private Q_SLOTS:
    void pathIsTheRunningExecutable()
    {
        // The path is compared in canonical form, with links and relative parts resolved.
        QCOMPARE(ExecutableInfo::path(),
                 QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    }

    void pathCanBeReplacedAndRestored()
    {
        const QString real = ExecutableInfo::path();
        ExecutableInfo::overridePath(QStringLiteral("/elsewhere/Parvane.exe"));
        QCOMPARE(ExecutableInfo::path(), QStringLiteral("/elsewhere/Parvane.exe"));
        // nullopt removes the replacement, so the real path comes back.
        ExecutableInfo::overridePath(std::nullopt);
        QCOMPARE(ExecutableInfo::path(), real);
    }

    void readsTheBlockTheLinkerPutInThisProgram()
    {
        // gnu::used keeps kOwnVersion in the binary although nothing refers to it, so the section
        // is there to be found.
        const auto block = ExecutableInfo::versionBlock(ExecutableInfo::path());
        QVERIFY(block.has_value());
        QCOMPARE(block->fileVersionMS, 0x00030007u);
        QCOMPARE(block->fileVersionLS, 0x00020001u);
    }

    void readsTheBlockOfBothElfClasses_data()
    {
        QTest::addColumn<int>("elfClass");
        QTest::addRow("64-bit") << int(ELFCLASS64);
        QTest::addRow("32-bit") << int(ELFCLASS32);
    }

    void readsTheBlockOfBothElfClasses()
    {
        QFETCH(int, elfClass);
        const QString path = file(
            "versioned",
            ExecutableFixture::elfWithSection(elfClass, kVersionSectionName,
                                              ExecutableFixture::versionBlock(0x00010015u, 0x00020001u)));
        const auto block = ExecutableInfo::versionBlock(path);
        QVERIFY(block.has_value());
        // Only fileVersionMS is compared; its value differs from kOwnVersion's, so the block must
        // come from the built file.
        QCOMPARE(block->fileVersionMS, 0x00010015u);
    }

    void findsNoBlockWhereThereIsNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray block = ExecutableFixture::versionBlock(0x00010015u, 0);
        // Changing the first byte breaks the block's magic while its size stays right.
        QByteArray badMagic = block;
        badMagic[0] = 'X';
        const QByteArray good = ExecutableFixture::elfWithSection(ELFCLASS64, kVersionSectionName, block);

        QTest::addRow("text file") << QByteArray("not an executable\n");
        QTest::addRow("empty file") << QByteArray();
        // The name must match in full: one character fewer and one more are both rejected.
        QTest::addRow("other section name")
            << ExecutableFixture::elfWithSection(ELFCLASS64, ".parvane_versio", block);
        QTest::addRow("longer section name")
            << ExecutableFixture::elfWithSection(ELFCLASS64, ".parvane_version2", block);
        QTest::addRow("wrong magic") << ExecutableFixture::elfWithSection(ELFCLASS64, kVersionSectionName,
                                                                          badMagic);
        // Twenty bytes are less than a whole block, so the section is too small to hold one.
        QTest::addRow("section too small")
            << ExecutableFixture::elfWithSection(ELFCLASS64, kVersionSectionName, block.left(20));
        // These cuts leave a header whose offsets point past the end of the data.
        QTest::addRow("header only") << good.left(sizeof(Elf64_Ehdr));
        QTest::addRow("section table cut") << good.left(good.size() - 8);
        QByteArray farTable = good;
        // An offset this close to the top of 64 bits makes offset plus table size overflow, so the
        // sum cannot serve as a bound.
        reinterpret_cast<Elf64_Ehdr *>(farTable.data())->e_shoff = ~0ull - 16;
        QTest::addRow("section table beyond the file") << farTable;
        QByteArray badNames = good;
        // The section-name index no longer names the section-name table, so no name can be
        // matched.
        reinterpret_cast<Elf64_Ehdr *>(badNames.data())->e_shstrndx = 7;
        QTest::addRow("no section-name table") << badNames;
    }

    void findsNoBlockWhereThereIsNone()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ExecutableInfo::versionBlock(file("candidate", bytes)).has_value());
    }

    void findsNoBlockInWhatIsNoFile()
    {
        QVERIFY(!ExecutableInfo::versionBlock(m_dir.filePath("missing")).has_value());
        // A folder and an empty path are not files, and they give no block either.
        QVERIFY(!ExecutableInfo::versionBlock(m_dir.path()).has_value());
        QVERIFY(!ExecutableInfo::versionBlock(QString()).has_value());
    }

    void lastWriteTimeOfFileAndLinkTarget()
    {
        const QString path = file("dated", "x");
        // The time is set in UTC; the comparison below is of instants, and the result is expected
        // in local time.
        const QDateTime when = QDateTime(QDate(2021, 3, 5), QTime(14, 30, 15), Qt::UTC);
        QVERIFY(ExecutableFixture::setLastWriteTime(path, when));
        QCOMPARE(ExecutableInfo::lastWriteTime(path), std::optional<QDateTime>(when));
        QCOMPARE(ExecutableInfo::lastWriteTime(path)->timeSpec(), Qt::LocalTime);

        const QString link = m_dir.filePath("link");
        QVERIFY(QFile::link(path, link));
        // The link's own time is not used; the target's time is read.
        QCOMPARE(ExecutableInfo::lastWriteTime(link), std::optional<QDateTime>(when));
    }

    void noLastWriteTimeForFoldersAndMissingFiles()
    {
        QVERIFY(!ExecutableInfo::lastWriteTime(m_dir.path()).has_value());
        QVERIFY(!ExecutableInfo::lastWriteTime(m_dir.filePath("missing")).has_value());
        QVERIFY(!ExecutableInfo::lastWriteTime(QString()).has_value());
    }
};

QTEST_GUILESS_MAIN(TestExecutableInfo)
#include "tst_executableinfo.moc"
