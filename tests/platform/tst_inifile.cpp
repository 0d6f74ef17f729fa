/*
 * Tests IniFile, which reads and writes string settings in an INI file kept in a fresh temporary
 * folder for each test. A read falls back to the default when the file, section or key is missing,
 * matches names without regard to case, and cuts results to 2047 units. A write rewrites the file
 * but keeps its other lines. When the file cannot be written, it throws EIniFileException with a
 * fixed French message and leaves the old file as it was, with no temporary file. Values and names
 * that hold line breaks, control characters, edge blanks, unpaired surrogates or the marker are
 * stored as "%PV:" plus %XXXX hex escapes. Each setting therefore stays on one line and reads back
 * unchanged.
 */
#include "exception.h"
#include "inifile.h"
#include "textfixtures.h"

#include <csignal>
#include <memory>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

class TestIniFile : public QObject
{
    Q_OBJECT
private:
    // init recreates this before every test. Replacing the unique_ptr destroys the previous
    // QTemporaryDir, which removes its folder, so each test starts from an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;

    [[nodiscard]] QString path(const QString &name = QStringLiteral("settings.INI")) const
    {
        return m_dir->filePath(name);
    }

    // Writes through IniFile and checks the exception and its message.
    static void expectWriteFailure(const QString &filePath)
    {
        // QFAIL is reached only if writeString returns normally. Only EIniFileException is caught,
        // so any other exception type propagates out of the test.
        try {
            IniFile(filePath).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
            QFAIL("no exception");
        } catch (const EIniFileException &error) {
            QCOMPARE(error.message(), QStringLiteral("Impossible d'écrire dans ") + filePath);
        }
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void readGivesDefaultWhenNothingIsFound()
    {
        writeBytes(path(), "[S]\nK=v\n");
        const IniFile ini(path());
        QCOMPARE(ini.readString("S", "missing", "def"), QStringLiteral("def"));
        QCOMPARE(ini.readString("missing", "K", "def"), QStringLiteral("def"));
        QCOMPARE(IniFile(path("none.INI")).readString("S", "K", "def"), QStringLiteral("def"));
        // A folder path reads like a missing file and gives the default.
        QCOMPARE(IniFile(m_dir->path()).readString("S", "K", "def"), QStringLiteral("def")); // a folder
        QCOMPARE(IniFile(QString()).readString("S", "K", "def"), QStringLiteral("def"));
    }

    void readFindsNamesRegardlessOfCaseAndKeepsEmptyValues()
    {
        writeBytes(path(), "[Fichier]\nImport=C:\\a.txt\nEmpty=\n");
        const IniFile ini(path());
        // The file stores "Fichier" and "Import", yet the upper-case query finds them.
        QCOMPARE(ini.readString("FICHIER", "IMPORT", "def"), QStringLiteral("C:\\a.txt"));
        // An empty stored value is returned as empty, not replaced by the default.
        QCOMPARE(ini.readString("fichier", "empty", "def"), QString(""));
    }

    void readCutsValueAndDefaultTo2047Units()
    {
        const QString longValue(3000, u'a');
        IniFile ini(path());
        ini.writeString("S", "K", longValue);
        // The full 3000 units reach the disk; only reads are cut.
        QVERIFY(readBytes(path()).contains(longValue.toUtf8())); // written whole
        QCOMPARE(ini.readString("S", "K", ""), longValue.left(2047));
        // The default is cut the same way, to its first 2047 units.
        QCOMPARE(ini.readString("S", "missing", longValue), longValue.left(2047));
        ini.writeString("S", "K", longValue.left(2047));
        // A value of exactly 2047 units reads back whole.
        QCOMPARE(ini.readString("S", "K", "").size(), 2047);
    }

    void writeCreatesTheFile()
    {
        IniFile(path()).writeString("FICHIER", "IMPORT", "C:\\Docs\\contacts.txt");
        // A new file gets just the section line and the key line, each ended by LF, with no blank
        // lines.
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
        // For this input, the first write adds one blank line before each section line and before
        // the comment inside [Other], keeps the existing blank lines, and drops the spaces around
        // '='. The key "import" keeps its stored lower case.
        ini.writeString("FICHIER", "IMPORT", "new");
        ini.writeString("Parvane", "Form1", "120:80:616:433");
        // The existing key keeps its case and place; the new section comes last.
        QCOMPARE(readBytes(path()), QByteArray("; made by hand\n"
                                               "\n"
                                               "\n"
                                               "[Other]\n"
                                               "\n"
                                               "; about a\n"
                                               "a=1\n"
                                               "b=spaced\n"
                                               "\n"
                                               "\n"
                                               "[fichier]\n"
                                               "import=new\n"
                                               "keep=me\n"
                                               "\n"
                                               "\n"
                                               "[Parvane]\n"
                                               "Form1=120:80:616:433\n"));
        // The reformatted "b = spaced" line still reads back as "spaced".
        QCOMPARE(ini.readString("other", "b", ""), QStringLiteral("spaced"));

        // Writing again changes nothing else: the layout settles after the first write.
        const QByteArray settled = readBytes(path());
        ini.writeString("FICHIER", "IMPORT", "new");
        QCOMPARE(readBytes(path()), settled);
    }

    void writeKeepsAByteOrderMark()
    {
        writeBytes(path(), "\xEF\xBB\xBF[S]\nK=old\n");
        IniFile(path()).writeString("S", "K", QStringLiteral("é"));
        // The leading mark stays in front of the section, and the new value is written as UTF-8.
        QCOMPARE(readBytes(path()), QByteArray("\xEF\xBB\xBF[S]\nK=\xC3\xA9\n"));
    }

    void writeFailsWhereTheFileCannotBe_data()
    {
        QTest::addColumn<QString>("name");
        // Permissions stop no root process: each row makes the write impossible for anyone.
        QTest::addRow("missing folder") << "missing/settings.INI";
        QTest::addRow("folder in the file's place") << "folder";
        QTest::addRow("parent is a file") << "file/settings.INI";
        QTest::addRow("empty path") << "";
    }

    void writeFailsWhereTheFileCannotBe()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir->path()).mkpath("folder"));
        writeBytes(path("file"), "plain");
        // The empty row passes a null QString, not a path inside the folder.
        expectWriteFailure(name.isEmpty() ? QString() : path(name));
        // Whatever the row, the surroundings stay untouched: the folder is still a folder, the
        // file keeps "plain", and the missing folder has not been created.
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
        // The old file is 21 bytes. The new one would be "[S]\nK=" (6) + 16 + "\n" +
        // "other=kept\n" (11) = 34 bytes, past the limit of 24. The large row would write 20,018
        // bytes against 4096.
        QTest::addRow("small value") << 24 << 16;
    }

    void failedWriteLeavesTheFileAsItWas()
    {
        QFETCH(int, limit);
        QFETCH(int, valueLength);
        const QByteArray before = "[S]\nK=old\nother=kept\n";
        writeBytes(path(), before);

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
        // ending the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = rlim_t(limit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        bool failed = false;
        try {
            IniFile(path()).writeString("S", "K", QString(valueLength, u'x'));
        } catch (const EIniFileException &error) {
            failed = error.message() == QStringLiteral("Impossible d'écrire dans ") + path();
        }
        // The limit and the handler are restored before any check, because a failing QVERIFY
        // returns at once and would leave them in place for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(failed);
        QCOMPARE(readBytes(path()), before);
        // settings.INI is the only file left, so no temporary file remains beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"settings.INI"});
    }

    void valuesAreStoredAsTheyAreOrEncoded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("stored");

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
        // For values the marker is only recognised in upper case, so "%pv:x" is stored plain.
        // Names are handled differently; see aNameCannotPoseAsAnEncodedName.
        QTest::addRow("marker in lower case") << "%pv:x" << QByteArray("%pv:x");
        QTest::addRow("leading byte-order mark") << (QChar(0xFEFF) + QStringLiteral("a"))
                                                 << QByteArray("\xEF\xBB\xBF"
                                                               "a");
        QTest::addRow("byte-order mark alone") << QString(QChar(0xFEFF)) << QByteArray("\xEF\xBB\xBF");

        // An encoded value is "%PV:" followed by the text, with each escaped character written as
        // '%' and four hex digits of its UTF-16 unit. For example, "a\nb" becomes "%PV:a%000Ab".
        QTest::addRow("LF") << "a\nb" << QByteArray("%PV:a%000Ab");
        QTest::addRow("CR LF") << "a\r\nb" << QByteArray("%PV:a%000D%000Ab");
        QTest::addRow("lone CR") << "\r" << QByteArray("%PV:%000D");
        QTest::addRow("line breaks at both ends") << "\nx\n" << QByteArray("%PV:%000Ax%000A");
        QTest::addRow("tab") << "a\tb" << QByteArray("%PV:a%0009b");
        QTest::addRow("NUL") << QStringView(u"a\0b", 3).toString() << QByteArray("%PV:a%0000b");
        QTest::addRow("next line") << QString::fromUtf8("a\u0085b") << QByteArray("%PV:a%0085b");
        QTest::addRow("line separator") << QString::fromUtf8("a\u2028b") << QByteArray("%PV:a%2028b");
        QTest::addRow("paragraph separator") << QString::fromUtf8("a\u2029b") << QByteArray("%PV:a%2029b");
        QTest::addRow("trailing blank") << "C:\\file " << QByteArray("%PV:C:\\file%0020");
        // A leading blank alone forces the marker, but the blank itself stays unescaped.
        QTest::addRow("leading blank") << " x" << QByteArray("%PV: x");
        // In "   " only the last blank is escaped, giving "%PV:  %0020".
        QTest::addRow("blanks alone") << "   " << QByteArray("%PV:  %0020");
        // Once a value is encoded, '%' itself becomes %0025. Plain values such as "50% %0041" keep
        // their percent signs as they are.
        QTest::addRow("percent in encoded value") << "5%\n" << QByteArray("%PV:5%0025%000A");
        QTest::addRow("value with the marker") << "%PV:x" << QByteArray("%PV:%0025PV:x");
        // A value that already starts with the marker is encoded again, with each '%' escaped.
        // Decoding therefore cannot confuse it with an escaped form.
        QTest::addRow("value that looks encoded") << "%PV:a%000Ab" << QByteArray("%PV:%0025PV:a%0025000Ab");
        // Unpaired surrogates are escaped as their own units, while a valid pair next to them
        // stays as UTF-8.
        QTest::addRow("unpaired high surrogate") << QString(QChar(0xD800)) << QByteArray("%PV:%D800");
        QTest::addRow("unpaired low surrogate")
            << (QStringLiteral("a") + QChar(0xDC00)) << QByteArray("%PV:a%DC00");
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
        // The round trip through encode and decode must hold on its own, without the file.
        QCOMPARE(IniFile::decode(IniFile::encode(value)), value);
    }

    // A dropped file whose name carries line breaks and section lines writes no settings of its own.
    void aValueCannotAddKeysOrSections()
    {
        const QString hostile = QStringLiteral("x\n[CASES_A_COCHER]\nchk_AUTO=0\r[FICHIER]\rIMPORT=/evil");
        IniFile ini(path());
        ini.writeString("FICHIER", "IMPORT", hostile);
        const QByteArray file = readBytes(path());
        // The two LF bytes are the section line and the key line. All the hostile line breaks were
        // escaped.
        QCOMPARE(file.count('\n'), 2);
        QVERIFY(!file.contains('\r'));
        // The injected section line created no real section.
        QCOMPARE(ini.readString("CASES_A_COCHER", "chk_AUTO", "def"), QStringLiteral("def"));
        QCOMPARE(ini.readString("FICHIER", "IMPORT", "def"), hostile);
        ini.writeString("CASES_A_COCHER", "chk_AUTO", "1");
        // Writing the section that the value names leaves the encoded value intact.
        QCOMPARE(ini.readString("FICHIER", "IMPORT", "def"), hostile);
    }

    // Names go through the same encoding: a section or key named with a line break or with the
    // characters that end a name stays one line and is found again.
    void namesWithLineBreaksStayOneLine()
    {
        IniFile ini(path());
        ini.writeString("a\n[b]", "k\r", "v");
        // Brackets inside a section name and CR in a key are escaped with the same marker.
        // "a\n[b]" is stored as "%PV:a%000A%005Bb%005D".
        QCOMPARE(readBytes(path()), QByteArray("[%PV:a%000A%005Bb%005D]\n%PV:k%000D=v\n"));
        QCOMPARE(ini.readString("a\n[b]", "k\r", "def"), QStringLiteral("v"));
        QCOMPARE(ini.readString("b", "k", "def"), QStringLiteral("def"));
        ini.writeString("x]y", "a=b", "v2");
        // ']' in a section name and '=' in a key end a name, so both are escaped.
        QVERIFY(readBytes(path()).endsWith("[%PV:x%005Dy]\n%PV:a%003Db=v2\n"));
        QCOMPARE(ini.readString("x]y", "a=b", "def"), QStringLiteral("v2"));
        QCOMPARE(ini.readString("x", "a", "def"), QStringLiteral("def"));
    }

    // Names match without case, so a name that begins with the marker in any case is encoded:
    // it can never land on the stored form of another name.
    void aNameCannotPoseAsAnEncodedName()
    {
        IniFile ini(path());
        ini.writeString("S", "a\n", "old");
        ini.writeString("S", "%pv:a%000a", "new");
        QCOMPARE(ini.readString("S", "a\n", "def"), QStringLiteral("old"));
        // Stored plain, "%pv:a%000a" would match the stored "%PV:a%000A" of "a\n" once case is
        // ignored. Encoding it gives "%PV:%0025pv:a%0025000a" instead, so both keys keep their own
        // values.
        QCOMPARE(ini.readString("S", "%pv:a%000a", "def"), QStringLiteral("new"));
    }

    void decodeTakesMalformedEscapesLiterally()
    {
        // "%00" has too few hex digits and is kept as text. "%zz41" is not hex and is kept, while
        // the "%0041" after it becomes 'A'. Without the marker nothing is decoded.
        QCOMPARE(IniFile::decode("%PV:%00"), QStringLiteral("%00"));
        QCOMPARE(IniFile::decode("%PV:%zz41%0041"), QStringLiteral("%zz41A"));
        QCOMPARE(IniFile::decode("plain%000A"), QStringLiteral("plain%000A"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
