/*
 * Tests the settings routines. DefaultIniPath derives a file path from the executable path, which
 * ExecutableInfo::overridePath replaces. The IniRead and IniWrite routines read and write string,
 * integer and boolean keys, and use that default when given an empty path. init gives each test a
 * fresh temporary folder and cleanup drops the override, so no file or path carries over from one
 * test to the next. The cases pin down the path rule, the written text, how stored text reads as
 * numbers and booleans, the 2047-unit read limit and the exception thrown when the file cannot be
 * written.
 */
#include "exception.h"
#include "executableinfo.h"
#include "mq32_ini.h"
#include "systemerror.h"
#include "textfixtures.h"

#include <cerrno>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsKeys : public QObject
{
    Q_OBJECT
private:
    // Replaced in init for each test; the previous QTemporaryDir is destroyed then and, by
    // default, removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Most tests pass this explicit path, so they do not depend on the executable's folder.
    [[nodiscard]] QString ini() const { return m_dir->filePath("settings.INI"); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // std::nullopt drops the override altogether, unlike QString(), which sets an empty executable
    // path.
    void cleanup() { ExecutableInfo::overridePath(std::nullopt); }

    void defaultPathReplacesTheLastExtension_data()
    {
        QTest::addColumn<QString>("exePath");
        QTest::addColumn<QString>("iniPath");
        // Only the last extension of the last name goes: ".old" stays, and a dot in a folder name
        // is not an extension.
        QTest::addRow("extension") << "/opt/Outils/Parvane.exe"
                                   << "/opt/Outils/Parvane.INI";
        QTest::addRow("two extensions") << "/opt/Outils/Parvane.old.exe"
                                        << "/opt/Outils/Parvane.old.INI";
        QTest::addRow("dot in a folder") << "/opt/Outils.bak/Parvane"
                                         << "/opt/Outils.bak/Parvane.INI";
        QTest::addRow("no extension") << "/usr/bin/parvane"
                                      << "/usr/bin/parvane.INI";
        // A trailing dot counts as an empty extension and is replaced, not doubled.
        QTest::addRow("ending in a dot") << "/opt/Parvane."
                                         << "/opt/Parvane.INI";
        // Backslash and the drive colon separate names too, so "C:Parvane" has no extension and
        // "a.b:c" ends in a name "c" without a dot.
        QTest::addRow("backslashes") << "C:\\Outils\\Parvane.exe"
                                     << "C:\\Outils\\Parvane.INI";
        QTest::addRow("backslashes, dot in a folder") << "C:\\Outils.bak\\Parvane"
                                                      << "C:\\Outils.bak\\Parvane.INI";
        QTest::addRow("drive separator") << "C:Parvane"
                                         << "C:Parvane.INI";
        QTest::addRow("colon after the dot") << "/opt/a.b:c"
                                             << "/opt/a.b:c.INI";
        // A dot at the very start of the path is not taken as an extension, yet after a separator
        // it is: "/opt/.parvane" becomes "/opt/.INI".
        QTest::addRow("dot first in the path") << ".parvane"
                                               << ".parvane.INI";
        QTest::addRow("dot first in the name only") << "/opt/.parvane"
                                                    << "/opt/.INI";
    }

    void defaultPathReplacesTheLastExtension()
    {
        QFETCH(QString, exePath);
        QFETCH(QString, iniPath);
        ExecutableInfo::overridePath(exePath);
        QCOMPARE(DefaultIniPath(), iniPath);
    }

    void defaultPathOfThisProgram()
    {
        // The test program's name has no extension.
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        // The expected value uses the canonical program path, so DefaultIniPath must give that
        // resolved form with .INI appended.
        QCOMPARE(DefaultIniPath(), exe + ".INI");
    }

    void defaultPathIsEmptyWithoutAnExecutablePath()
    {
        // An empty executable path leaves nothing to derive from, and the default path is empty
        // too.
        ExecutableInfo::overridePath(QString());
        QCOMPARE(DefaultIniPath(), QString());
    }

    // Only the empty path stands for the default; blanks are a path of their own.
    void emptyPathUsesTheDefaultAndBlanksDoNot()
    {
        ExecutableInfo::overridePath(m_dir->filePath("Parvane.exe"));
        // An empty path argument writes to Parvane.INI next to the overridden executable.
        IniWriteString("FICHIER", "IMPORT", "C:\\Docs\\contacts.txt", QString());
        // The file is written as a bracketed section line, then key=value lines, each ended by a
        // single line feed.
        QCOMPARE(readBytes(m_dir->filePath("Parvane.INI")),
                 QByteArray("[FICHIER]\nIMPORT=C:\\Docs\\contacts.txt\n"));
        QCOMPARE(IniReadString("FICHIER", "IMPORT", "", QString()), QStringLiteral("C:\\Docs\\contacts.txt"));

        const QString previous = QDir::currentPath();
        // A path of two blanks is a relative file name, so the current folder is moved into the
        // temporary one to keep the file there.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        IniWriteBool("S", "K", true, "  ");
        // Read before the folder is restored, and the folder is restored before any comparison,
        // since a failing QCOMPARE returns at once and would leave it changed.
        const bool blankFileRead = IniReadBool("S", "K", false, "  ");
        QDir::setCurrent(previous);
        QCOMPARE(readBytes(m_dir->filePath("  ")), QByteArray("[S]\nK=1\n"));
        QVERIFY(blankFileRead);
    }

    void readsGiveTheirDefaultsWithoutAFile()
    {
        // Reads that find no file do not create it, as the last line checks.
        QCOMPARE(IniReadString("FICHIER", "IMPORT", "", ini()), QString(""));
        QCOMPARE(IniReadString("FICHIER", "IMPORT", "def", ini()), QStringLiteral("def"));
        QCOMPARE(IniReadInteger("S", "K", -3, ini()), -3);
        QCOMPARE(IniReadBool("S", "K", true, ini()), true);
        QCOMPARE(IniReadBool("S", "K", false, ini()), false);
        QVERIFY(!QFileInfo::exists(ini()));
    }

    void writesStoreTheirValueForms()
    {
        IniWriteInteger("S", "int", -8, ini());
        // Integers are written in decimal and booleans as 1 or 0; the second write of "text"
        // replaces its value in place, so the key appears once.
        IniWriteInteger("S", "zero", 0, ini());
        IniWriteInteger("S", "big", 433, ini());
        IniWriteBool("S", "yes", true, ini());
        IniWriteBool("S", "no", false, ini());
        IniWriteString("S", "text", "x", ini());
        IniWriteString("S", "text", "y", ini());
        QCOMPARE(readBytes(ini()), QByteArray("[S]\nint=-8\nzero=0\nbig=433\nyes=1\nno=0\ntext=y\n"));
        QCOMPARE(IniReadInteger("S", "int", 0, ini()), -8);
        QCOMPARE(IniReadBool("S", "no", true, ini()), false);
    }

    void storedTextsReadAsIntegersAndBooleans_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolWithDefaultFalse");
        QTest::addColumn<bool>("boolWithDefaultTrue");
        // The same default the test below gives IniReadInteger, returned for any text that is not
        // a whole int.
        const int def = 99;
        QTest::addRow("433") << "433" << 433 << true << true;
        QTest::addRow("+5") << "+5" << 5 << true << true;
        QTest::addRow("-7") << "-7" << -7 << true << true;
        // Hexadecimal is accepted after 0x, 0X, $ or x, with digits in either case; leading zeros
        // stay decimal, so "007" is 7.
        QTest::addRow("0x1F") << "0x1F" << 31 << true << true;
        QTest::addRow("0X1f") << "0X1f" << 31 << true << true;
        QTest::addRow("$1F") << "$1F" << 31 << true << true;
        QTest::addRow("x1F") << "x1F" << 31 << true << true;
        QTest::addRow("007") << "007" << 7 << true << true;
        // A boolean is true for any parsed integer other than 0 and takes the default otherwise,
        // so only "0" gives false whatever the default.
        QTest::addRow("0") << "0" << 0 << false << false;
        QTest::addRow("1") << "1" << 1 << true << true;
        QTest::addRow("2") << "2" << 2 << true << true;
        QTest::addRow("-1") << "-1" << -1 << true << true;
        QTest::addRow("0x10") << "0x10" << 16 << true << true;
        // Trailing characters, a value past the int range (2147483648 is INT_MAX + 1), a prefix
        // with no digits, a fraction or an empty value all fall back to the default.
        QTest::addRow("12a") << "12a" << def << false << true;
        QTest::addRow("2147483648") << "2147483648" << def << false << true;
        QTest::addRow("0x") << "0x" << def << false << true;
        QTest::addRow("abc") << "abc" << def << false << true;
        QTest::addRow("oui") << "oui" << def << false << true;
        QTest::addRow("1.0") << "1.0" << def << false << true;
        QTest::addRow("empty") << "" << def << false << true;
    }

    void storedTextsReadAsIntegersAndBooleans()
    {
        QFETCH(QString, stored);
        QFETCH(int, integer);
        QFETCH(bool, boolWithDefaultFalse);
        QFETCH(bool, boolWithDefaultTrue);
        // Raw bytes put the text in the file exactly as listed, without going through the write
        // routines.
        writeBytes(ini(), "[S]\nK=" + stored.toUtf8() + "\n");
        QCOMPARE(IniReadInteger("S", "K", 99, ini()), integer);
        QCOMPARE(IniReadBool("S", "K", false, ini()), boolWithDefaultFalse);
        QCOMPARE(IniReadBool("S", "K", true, ini()), boolWithDefaultTrue);
        // The string read returns the stored text unchanged, whatever its numeric reading.
        QCOMPARE(IniReadString("S", "K", "def", ini()), stored);
    }

    void writesKeepOtherKeysAndSections()
    {
        writeBytes(ini(), "[Parvane]\nForm1=1:2:3:4\n[FICHIER]\nIMPORT=old\nother=kept\n");
        IniWriteString("FICHIER", "IMPORT", "new", ini());
        // CASES_A_COCHER does not exist yet, so this write adds a new section without disturbing
        // the others.
        IniWriteBool("CASES_A_COCHER", "chk_AUTO", true, ini());
        QCOMPARE(IniReadString("Parvane", "Form1", "", ini()), QStringLiteral("1:2:3:4"));
        QCOMPARE(IniReadString("FICHIER", "IMPORT", "", ini()), QStringLiteral("new"));
        QCOMPARE(IniReadString("FICHIER", "other", "", ini()), QStringLiteral("kept"));
        QCOMPARE(IniReadBool("CASES_A_COCHER", "chk_AUTO", false, ini()), true);
    }

    void aLongValueReadsBackCut()
    {
        const QString value(2048, u'v');
        IniWriteString("S", "K", value, ini());
        // A read returns at most 2047 units, so 2048 written units come back one short.
        QCOMPARE(IniReadString("S", "K", "", ini()), value.left(2047));
    }

    // The executable's folder cannot take the file: a folder stands where the file would go
    // (permissions would stop nothing as root).
    void everyWriteFailsWithThePathUsed_data()
    {
        // 0, 1 and 2 pick the string, integer or boolean writer in the test below.
        QTest::addColumn<int>("routine");
        QTest::addRow("string") << 0;
        QTest::addRow("integer") << 1;
        QTest::addRow("boolean") << 2;
    }

    void everyWriteFailsWithThePathUsed()
    {
        QFETCH(int, routine);
        ExecutableInfo::overridePath(m_dir->filePath("Parvane.exe"));
        const QString expectedPath = m_dir->filePath("Parvane.INI");
        // A folder named like the settings file makes opening it for writing fail with EISDIR.
        QVERIFY(QDir(m_dir->path()).mkdir("Parvane.INI"));
        try {
            if (routine == 0)
                IniWriteString("S", "K", "v", QString());
            else if (routine == 1)
                IniWriteInteger("S", "K", 1, QString());
            else
                IniWriteBool("S", "K", true, QString());
            // Only reached if the write returned normally.
            QFAIL("no exception");
        } catch (const EIniFileException &error) {
            // The message holds the default path actually used, followed by the system text for
            // EISDIR.
            QCOMPARE(error.message(),
                     "Impossible d'écrire dans " + expectedPath + ". " + systemErrorText(EISDIR));
        }
        // The failed write left the folder in place.
        QVERIFY(QFileInfo(expectedPath).isDir());
    }
};

// Same harness as the other test programs: a QCoreApplication without a GUI, plus the moc include
// for the class above.
QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "tst_settingskeys.moc"
