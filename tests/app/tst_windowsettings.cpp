// What the window takes from the settings file at start and gives back at close: the caption,
// the position and size, the state of chk_AUTO, an error at start that ends the set-up, and a
// close that fails while the settings file cannot be written.
#include "checklistbox.h"
#include "dateformat.h"
#include "executablefixture.h"
#include "formfixture.h"
#include "mq32_ini.h"
#include "systemerror.h"
#include "textfixtures.h"
#include "versionblock.h"
#include "workarea.h"

#include <cerrno>
#include <elf.h>
#include <QAction>
#include <QDir>
#include <QTest>

namespace {

[[nodiscard]] QString geometryOf(const QWidget &form)
{
    return QStringLiteral("%1:%2:%3:%4").arg(form.x()).arg(form.y()).arg(form.width()).arg(form.height());
}

} // namespace

class TestWindowSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture> m_fixture;

    FormFixture &fixture() { return *m_fixture; }
    QAction *automatic() { return fixture().component<QAction>("chk_AUTO"); }

    [[nodiscard]] QString stored(const QString &section, const QString &key)
    {
        return IniReadString(section, key, QStringLiteral("<none>"), fixture().settingsPath());
    }
    [[nodiscard]] QString storedGeometry()
    {
        return stored(QStringLiteral("Parvane"), QStringLiteral("Form1"));
    }
    [[nodiscard]] QString storedAutomatic()
    {
        return stored(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_AUTO"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        WorkArea::setSource([] { return QSize(1280, 1024); });
        DateFormat::overrideLocaleFormat(QByteArray("%d/%m/%Y"));
    }
    void cleanupTestCase()
    {
        WorkArea::setSource({});
        DateFormat::overrideLocaleFormat(std::nullopt);
    }
    void init() { m_fixture = std::make_unique<FormFixture>(FormFixture::Start::Later); }
    void cleanup() { m_fixture.reset(); }

    // No settings file, no argument: the caption is set, the window keeps its designed size and
    // the window manager places it as any new window; closing writes both settings.
    void firstStart()
    {
        const QString executable = fixture().filePath("Parvane");
        writeBytes(executable, ExecutableFixture::elfWithSection(
                                   ELFCLASS64, kVersionSectionName,
                                   ExecutableFixture::versionBlock(0x00010015u, 0x00020001u)));
        QVERIFY(ExecutableFixture::setLastWriteTime(executable, QDateTime(QDate(2021, 3, 5), QTime(12, 0))));

        fixture().start();
        TForm1 &form = fixture().form();
        QCOMPARE(form.windowTitle(), QStringLiteral("PARVANE 1.21 | Quenlor ***{:-  | 05/03/2021"));
        QCOMPARE(form.size(), QSize(600, 394));
        QVERIFY(!form.testAttribute(Qt::WA_Moved));
        QVERIFY(automatic()->isChecked());
        QCOMPARE(fixture().entries(), QStringList());
        QVERIFY(!QFileInfo::exists(fixture().settingsPath()));

        QVERIFY(fixture().showActive());
        QVERIFY(form.close());
        QCOMPARE(storedGeometry(), geometryOf(form));
        QCOMPARE(storedAutomatic(), QStringLiteral("1"));
        QVERIFY(fixture().dialogs().calls().isEmpty());
    }

    // The position is the frame's, placed before the window is shown; what the close writes is
    // what the next start restores.
    void geometryRoundTrip()
    {
        writeBytes(fixture().settingsPath(), "[Parvane]\nForm1=120:80:616:433\n");
        for (int start = 0; start < 2; ++start) {
            fixture().start();
            TForm1 &form = fixture().form();
            QCOMPARE(geometryOf(form), QStringLiteral("120:80:616:433"));
            QVERIFY(form.testAttribute(Qt::WA_Moved));
            QVERIFY(fixture().showActive());
            QCOMPARE(geometryOf(form), QStringLiteral("120:80:616:433"));
            QVERIFY(form.close());
            QCOMPARE(storedGeometry(), QStringLiteral("120:80:616:433"));
        }
    }

    void checkItemStateRoundTrip()
    {
        fixture().start();
        automatic()->setChecked(false);
        QVERIFY(fixture().form().close());
        QCOMPARE(storedAutomatic(), QStringLiteral("0"));
        fixture().start();
        QVERIFY(!automatic()->isChecked());
    }

    void everyWayOfClosingWritesTheSettings_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"close button", "Quitter1", "FichierFileExit1", "Ctrl+Q in the list"})
            QTest::addRow("%s", how) << how;
    }
    void everyWayOfClosingWritesTheSettings()
    {
        QFETCH(QString, how);
        fixture().start();
        TForm1 &form = fixture().form();
        QVERIFY(fixture().showActive());
        if (how == "close button") {
            QVERIFY(form.close());
        } else if (how == "Ctrl+Q in the list") {
            fixture().list().setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&fixture().list()));
            QTest::keyClick(&fixture().list(), Qt::Key_Q, Qt::ControlModifier);
        } else {
            fixture().component<QAction>(qPrintable(how))->trigger();
        }
        QVERIFY(!form.isVisible());
        QCOMPARE(storedGeometry(), geometryOf(form));
        QCOMPARE(storedAutomatic(), QStringLiteral("1"));
    }

    // A bad first field ends the set-up there: the error box shows while the window is being
    // built, chk_AUTO keeps its designed state, nothing is loaded, and the window opens all the
    // same. The next close writes over the stored values.
    void damagedGeometryEndsTheSetUp_data()
    {
        QTest::addColumn<bool>("withArgument");
        QTest::addRow("argument") << true;
        QTest::addRow("stored file") << false;
    }
    void damagedGeometryEndsTheSetUp()
    {
        QFETCH(bool, withArgument);
        const QString file = fixture().filePath("contacts.txt");
        writeBytes(file, "a@b.fr c\r\n");
        writeBytes(fixture().settingsPath(), "[Parvane]\nForm1=abc:10:600:400\n[CASES_A_COCHER]\nchk_AUTO=0\n"
                                             "[FICHIER]\nIMPORT=" +
                                                 file.toUtf8() + "\n");

        fixture().start(withArgument ? file : QString());
        TForm1 &form = fixture().form();
        const QList<FakeDialogs::Call> errors = fixture().dialogs().calls(FakeDialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].text, QStringLiteral("''abc'' n'est pas une valeur entière valide."));
        QCOMPARE(errors[0].parent, &form);
        QVERIFY(form.windowTitle().startsWith(QLatin1String("PARVANE ")));
        QVERIFY(!form.testAttribute(Qt::WA_Moved));
        QVERIFY(automatic()->isChecked());
        QCOMPARE(fixture().entries(), QStringList());

        QVERIFY(fixture().showActive());
        QVERIFY(form.close());
        QCOMPARE(storedGeometry(), geometryOf(form));
        QCOMPARE(storedAutomatic(), QStringLiteral("1"));
        QCOMPARE(fixture().dialogs().calls().size(), 1);
    }

    // A folder stands where the settings file is written (root writes through permissions): each
    // close fails and keeps the window open, until the file can be written again.
    void closeFailsWhileTheSettingsCannotBeWritten()
    {
        fixture().start();
        TForm1 &form = fixture().form();
        QVERIFY(fixture().showActive());
        QVERIFY(QDir().mkdir(fixture().settingsPath()));
        const QString expected =
            "Impossible d'écrire dans " + fixture().settingsPath() + ". " + systemErrorText(EISDIR) + ".";
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(!form.close());
            QVERIFY(form.isVisible());
            const QList<FakeDialogs::Call> errors = fixture().dialogs().calls(FakeDialogs::Kind::Error);
            QCOMPARE(errors.size(), attempt);
            QCOMPARE(errors.last().text, expected);
            QCOMPARE(errors.last().parent, &form);
        }
        QVERIFY(QFileInfo(fixture().settingsPath()).isDir());

        QVERIFY(QDir().rmdir(fixture().settingsPath()));
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(storedGeometry(), geometryOf(form));
        QCOMPARE(storedAutomatic(), QStringLiteral("1"));
        QCOMPARE(fixture().dialogs().calls().size(), 2);
    }
};

QTEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
