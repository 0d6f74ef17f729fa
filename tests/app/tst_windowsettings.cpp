// What the window takes from the settings file at start and gives back at close: the caption,
// the position and outer size, the state of chk_AUTO, an error at start that ends the set-up, and
// a close that fails once while the settings file cannot be written.
#include "checklistbox.h"
#include "dateformat.h"
#include "executablefixture.h"
#include "formfixture.h"
#include "mq32_ini.h"
#include "systemerror.h"
#include "textfixtures.h"
#include "versionblock.h"
#include "windowbounds.h"
#include "workarea.h"

#include <cerrno>
#include <elf.h>
#include <QAction>
#include <QDir>
#include <QTest>

namespace {

// As the settings keep it: the frame's position and the window's outer size, frame included (the
// offscreen platform draws a frame once the window is shown).
[[nodiscard]] QString geometryOf(const QWidget &form)
{
    const QRect frame = form.frameGeometry();
    return QStringLiteral("%1:%2:%3:%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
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
        // The designed size is the inner one: the frame comes around it.
        QCOMPARE(form.size(), QSize(600, 394));
        QVERIFY(form.close());
        QCOMPARE(storedGeometry(), geometryOf(form));
        QVERIFY(form.frameGeometry().width() > 600);
        QCOMPARE(storedAutomatic(), QStringLiteral("1"));
        QVERIFY(fixture().dialogs().calls().isEmpty());
    }

    // A stored position places the window's frame there before it is shown, also at 0,0; a stored
    // size is the outer one, which the window keeps once its frame is known; a size too small for
    // a window is raised to the smallest one; values at the int limits are held where the window
    // can be. What the close writes is what the next start restores, with no drift.
    void geometryRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("restored");
        QTest::addRow("a place on the screen") << QByteArray("120:80:616:433") << "120:80:616:433";
        QTest::addRow("0,0") << QByteArray("0:0:616:433") << "0:0:616:433";
        QTest::addRow("top above the screen, pulled to 0") << QByteArray("0:-8:616:433") << "0:0:616:433";
        QTest::addRow("height 0") << QByteArray("10:20:600:0") << "10:20:600:39";
        QTest::addRow("no size") << QByteArray("0:0:0:0") << "0:0:136:39";
        QTest::addRow("negative size") << QByteArray("100:-50:-600:-394") << "100:0:136:39";
        // Left beyond the work area: brought back by the designed width, 1280 - 600.
        QTest::addRow("left near the int limit") << QByteArray("2147483100:0:600:394") << "680:0:600:394";
        // Top is not pulled back from below; the window's bottom edge stays the largest window's
        // size (16777215) away from the int limit, with the designed height.
        QTest::addRow("top at the int limit")
            << QByteArray("0:2147483647:600:394") << QString("0:%1:600:394").arg(2147483647 - 16777215 - 394);
    }
    void geometryRoundTrip()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, restored);
        writeBytes(fixture().settingsPath(), "[Parvane]\nForm1=" + stored + "\n");
        for (int start = 0; start < 3; ++start) {
            fixture().start();
            TForm1 &form = fixture().form();
            QCOMPARE(geometryOf(form), restored);
            QVERIFY(form.testAttribute(Qt::WA_Moved));
            QVERIFY(fixture().showActive());
            QVERIFY(!WindowBounds(&form).frame().isNull());
            QTRY_COMPARE(geometryOf(form), restored);
            QVERIFY(form.close());
            QCOMPARE(storedGeometry(), restored);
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

    // A folder stands where the settings file is written (root writes through permissions): the
    // first close fails, shows the error box and keeps the window open. Once that box has been
    // shown, the next close ends the window without writing, whether the fault lasts or not.
    void closeFailsOnceWhileTheSettingsCannotBeWritten_data()
    {
        QTest::addColumn<bool>("mended");
        QTest::addRow("still unwritable") << false;
        QTest::addRow("writable again") << true;
    }
    void closeFailsOnceWhileTheSettingsCannotBeWritten()
    {
        QFETCH(bool, mended);
        fixture().start();
        TForm1 &form = fixture().form();
        QVERIFY(fixture().showActive());
        QVERIFY(QDir().mkdir(fixture().settingsPath()));

        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        const QList<FakeDialogs::Call> errors = fixture().dialogs().calls(FakeDialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].text, "Impossible d'écrire dans " + fixture().settingsPath() + ". " +
                                     systemErrorText(EISDIR) + ".");
        QCOMPARE(errors[0].parent, &form);

        if (mended)
            QVERIFY(QDir().rmdir(fixture().settingsPath()));
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(fixture().dialogs().calls().size(), 1);
        QCOMPARE(QFileInfo(fixture().settingsPath()).isDir(), !mended);
        QVERIFY(mended ? !QFileInfo::exists(fixture().settingsPath())
                       : QDir(fixture().settingsPath())
                             .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
};

QTEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
