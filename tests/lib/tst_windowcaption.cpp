/*
 * Tests the window caption routines against a fake executable. useExecutable writes an ELF file,
 * with or without a version block, into a temporary folder, sets its last write time and points
 * ExecutableInfo at it. ExeBaseName, ExeVersionText and ExeFileDateText each read one part of that
 * file. BuildWindowCaption joins the upper-cased name, the version, a fixed text plus the caller's
 * extra text, and the date, with " | " between the parts. The locale date format and the TZ
 * variable are set in init or per test and restored in cleanup, so the date text does not depend
 * on the machine running the tests.
 */
#include "dateformat.h"
#include "executablefixture.h"
#include "executableinfo.h"
#include "mq32_ini.h"
#include "textfixtures.h"

#include <ctime>
#include <elf.h>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestWindowCaption : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;

    // An executable of that name in the temporary folder, with a version block when a version
    // is given, last written at the local time given; the routines are pointed at it.
    QString useExecutable(const QString &name, std::optional<std::uint32_t> version = 0x00010015u,
                          const QDateTime &written = QDateTime(QDate(2021, 3, 5), QTime(12, 0)))
    {
        // The file takes the given name inside the test's own folder, so even a name with ':' or
        // '\' is a plain file there.
        const QString path = m_dir->filePath(name);
        const QByteArray bytes =
            version
                ? ExecutableFixture::elfWithSection(ELFCLASS64, kVersionSectionName,
                                                    ExecutableFixture::versionBlock(*version, 0x00020001u))
                : QByteArray("no version here");
        writeBytes(path, bytes);
        // An empty return tells callers the time could not be set, and the override is then not
        // changed; every caller checks the result with QVERIFY.
        if (!ExecutableFixture::setLastWriteTime(path, written))
            return QString();
        ExecutableInfo::overridePath(path);
        return path;
    }

    static void setTimeZone(const QByteArray &zone)
    {
        // tzset makes the C library reread TZ, so later local-time conversions in this process use
        // the new zone.
        qputenv("TZ", zone);
        tzset();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Fixes the locale date layout to day/month/year with slashes, unless a test sets another.
        DateFormat::overrideLocaleFormat(QByteArray("%d/%m/%Y"));
    }

    void cleanup()
    {
        ExecutableInfo::overridePath(std::nullopt);
        DateFormat::overrideLocaleFormat(std::nullopt);
        qunsetenv("TZ");
        // tzset runs again after TZ is removed, so the system zone comes back for the next test.
        tzset();
    }

    void captionOfTheExample()
    {
        QVERIFY(!useExecutable("Parvane.exe").isEmpty());
        // The caption is name, blank, version, " | Quenlor ***{:- ", the extra text, " | " and the
        // date, so an empty extra text leaves two blanks in a row.
        QCOMPARE(BuildWindowCaption(QString(), "dd/mm/yyyy"),
                 QStringLiteral("PARVANE 1.21 | Quenlor ***{:-  | 05/03/2021"));
    }

    void nameRules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("captionName");
        QTest::addRow("extension") << "Parvane.exe"
                                   << "Parvane"
                                   << "PARVANE";
        // Only ASCII letters are upper-cased, so é keeps its case in "RéPERTOIRE".
        QTest::addRow("accented letters keep their case") << "répertoire.exe"
                                                          << "répertoire"
                                                          << "RéPERTOIRE";
        QTest::addRow("only the last extension goes") << "mon.outil.exe"
                                                      << "mon.outil"
                                                      << "MON.OUTIL";
        QTest::addRow("no extension") << "outil"
                                      << "outil"
                                      << "OUTIL";
        // A leading dot is not an extension, so ".outil" is kept whole.
        QTest::addRow("only a leading dot") << ".outil"
                                            << ".outil"
                                            << ".OUTIL";
        QTest::addRow("mixed case kept") << "PaRvAnE.Exe"
                                         << "PaRvAnE"
                                         << "PARVANE";
        // Colon and backslash end a folder part of the name, so only what follows them, "b", is
        // the base name.
        QTest::addRow("colon in the name") << "a:b.exe"
                                           << "b"
                                           << "B";
        QTest::addRow("backslash in the name") << "a\\b.exe"
                                               << "b"
                                               << "B";
    }

    void nameRules()
    {
        QFETCH(QString, file);
        QFETCH(QString, baseName);
        QFETCH(QString, captionName);
        QVERIFY(!useExecutable(file).isEmpty());
        QCOMPARE(ExeBaseName(), baseName);
        QVERIFY(BuildWindowCaption(QString(), "dd/mm/yyyy").startsWith(captionName + " 1.21 |"));
    }

    void baseNameOfThisProgram()
    {
        // The test program's file name has no extension, so its whole name is the base name.
        QCOMPARE(ExeBaseName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }

    void versionText_data()
    {
        QTest::addColumn<std::optional<std::uint32_t>>("version");
        QTest::addColumn<QString>("text");
        // The version text is the high 16 bits, a dot, then the low 16 bits, both as unsigned
        // decimals.
        QTest::addRow("1.21") << std::optional<std::uint32_t>(0x00010015u) << "1.21";
        QTest::addRow("0.0") << std::optional<std::uint32_t>(0u) << "0.0";
        // 0xFFFE8000 splits into 0xFFFE = 65534 and 0x8000 = 32768; neither half is read as
        // negative.
        QTest::addRow("unsigned halves") << std::optional<std::uint32_t>(0xFFFE8000u) << "65534.32768";
        // A file with no version block gives 65535.65535.
        QTest::addRow("no block") << std::optional<std::uint32_t>() << "65535.65535";
    }

    void versionText()
    {
        QFETCH(std::optional<std::uint32_t>, version);
        QFETCH(QString, text);
        QVERIFY(!useExecutable("Parvane.exe", version).isEmpty());
        QCOMPARE(ExeVersionText(), text);
    }

    // The test program carries no version block.
    void versionOfThisProgram() { QCOMPARE(ExeVersionText(), QStringLiteral("65535.65535")); }

    void extraTextAndDateAreFilledAsTheyAre_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("caption");
        QTest::addRow("empty") << ""
                               << "PARVANE 1.21 | Quenlor ***{:-  | 05/03/2021";
        QTest::addRow("X") << "X"
                           << "PARVANE 1.21 | Quenlor ***{:- X | 05/03/2021";
        // The extra text is inserted as it stands; %s, %d and %1 are not expanded.
        QTest::addRow("formats are not read") << "%s %d %1"
                                              << "PARVANE 1.21 | Quenlor ***{:- %s %d %1 | 05/03/2021";
        QTest::addRow("blanks kept") << "  "
                                     << "PARVANE 1.21 | Quenlor ***{:-    | 05/03/2021";
    }

    void extraTextAndDateAreFilledAsTheyAre()
    {
        QFETCH(QString, extra);
        QFETCH(QString, caption);
        QVERIFY(!useExecutable("Parvane.exe").isEmpty());
        QCOMPARE(BuildWindowCaption(extra, "dd/mm/yyyy"), caption);
    }

    void nameWithPercentIsNotReadAsAFormat()
    {
        // The name upper-cases to "P%S" and is taken as text, not as a format.
        QVERIFY(!useExecutable("p%s.exe").isEmpty());
        QCOMPARE(BuildWindowCaption("e", "dd/mm/yyyy"),
                 QStringLiteral("P%S 1.21 | Quenlor ***{:- e | 05/03/2021"));
    }

    void dateUsesTheLocaleSeparator_data()
    {
        QTest::addColumn<QByteArray>("localeFormat");
        QTest::addColumn<QString>("date");
        QTest::addRow("slash") << QByteArray("%d/%m/%Y") << "05/03/2021";
        QTest::addRow("dot") << QByteArray("%d.%m.%Y") << "05.03.2021";
        // A separator of two characters is not used and the date keeps slashes, while a format
        // with no separator gives the digits run together.
        QTest::addRow("two characters") << QByteArray("%d--%m--%Y") << "05/03/2021";
        QTest::addRow("none") << QByteArray("%d%m%Y") << "05032021";
    }

    void dateUsesTheLocaleSeparator()
    {
        QFETCH(QByteArray, localeFormat);
        QFETCH(QString, date);
        QVERIFY(!useExecutable("Parvane.exe").isEmpty());
        DateFormat::overrideLocaleFormat(localeFormat);
        QCOMPARE(ExeFileDateText("dd/mm/yyyy"), date);
        // The caption's last part is the same text ExeFileDateText returns.
        QVERIFY(BuildWindowCaption(QString(), "dd/mm/yyyy").endsWith("| " + date));
    }

    void unreadableDateLeavesTheCaptionEndingInABlank_data()
    {
        QTest::addColumn<QString>("exePath");
        QTest::addRow("missing file") << "missing/Parvane.exe";
        // The same name as the folder created in the test below.
        QTest::addRow("folder") << "folder.exe";
    }

    void unreadableDateLeavesTheCaptionEndingInABlank()
    {
        QFETCH(QString, exePath);
        // Created for every row; the missing-file row points into a folder that does not exist.
        QVERIFY(QDir(m_dir->path()).mkdir("folder.exe"));
        ExecutableInfo::overridePath(m_dir->filePath(exePath));
        QCOMPARE(ExeFileDateText("dd/mm/yyyy"), QString());
        // Neither path yields a version block either, so the version is 65535.65535 and the
        // caption ends with the separator and no date.
        QVERIFY(BuildWindowCaption(QString(), "dd/mm/yyyy").endsWith(" 65535.65535 | Quenlor ***{:-  | "));
    }

    // The date comes from the offset in force on the file's own date. Whatever the season of the
    // test run, one of the two files lies in the other season, where the offset of the moment of
    // the call would give the wrong day.
    void dateUsesTheOffsetOfTheFilesOwnDate_data()
    {
        // Each row gives the file time in UTC and the date expected under the Central European
        // rule.
        QTest::addColumn<QDateTime>("writtenUtc");
        QTest::addColumn<QString>("date");
        // 23:30 local in winter (UTC+1) and 00:30 local in summer (UTC+2).
        QTest::addRow("winter, 23:30")
            << QDateTime(QDate(2021, 1, 15), QTime(22, 30), Qt::UTC) << "15/01/2021";
        // The same UTC hour as the winter row, but the summer offset carries it past midnight into
        // the next day.
        QTest::addRow("summer, 00:30")
            << QDateTime(QDate(2021, 7, 15), QTime(22, 30), Qt::UTC) << "16/07/2021";
    }

    void dateUsesTheOffsetOfTheFilesOwnDate()
    {
        QFETCH(QDateTime, writtenUtc);
        QFETCH(QString, date);
        // Central European time, given by its rule so that no time-zone database is needed.
        setTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
        // In this POSIX rule, CET-1 puts standard time one hour ahead of UTC, and summer time runs
        // from the last Sunday of March to the last Sunday of October at 03:00; the UTC time
        // becomes the file's last write time.
        QVERIFY(!useExecutable("Parvane.exe", 0x00010015u, writtenUtc).isEmpty());
        // The routine must convert with the offset in force on the file's date, so 22:30 UTC gives
        // 15/01 in winter but 16/07 in summer.
        QCOMPARE(ExeFileDateText("dd/mm/yyyy"), date);
    }
};

// Same harness as the other test programs: a QCoreApplication without a GUI, plus the moc include
// for the class above.
QTEST_GUILESS_MAIN(TestWindowCaption)
#include "tst_windowcaption.moc"
