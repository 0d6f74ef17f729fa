/*
 * Qt Test cases for SaveFormGeometry, RestoreFormGeometry and SplitToArray. The two geometry
 * routines store a form's position and size as four colon-separated integers under the form's
 * object name and read them back. init points the executable path into a fresh temporary folder,
 * fixes the work area at 1000 by 700 and places Form1 at 50,60 with size 616 by 433; cleanup
 * destroys the form and clears both overrides. The data rows trace restore's rules: a negative top
 * is raised to 0, a left beyond the work area is pulled back, the size is capped by the work area
 * and raised to a smallest window, and a field that is not a valid integer raises EConvertError
 * after the fields before it are already applied.
 */
#include "exception.h"
#include "executableinfo.h"
#include "mq32_ini.h"
#include "systemerror.h"
#include "textfixtures.h"
#include "workarea.h"

#include <cerrno>
#include <memory>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Geometry rows as "left:top:width:height"; "-" for a value left as it was.
class TestFormGeometry : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_form;

    [[nodiscard]] QString ini() const { return m_dir->filePath("Parvane.INI"); }

    // Replaces the whole settings file with a single key for Form1, so a test that stores twice
    // keeps only the last value.
    void store(const QByteArray &value) { writeBytes(ini(), "[Parvane]\nForm1=" + value + "\n"); }

    // Reads the widget's own x, y, width and height in the format of the rows, so a value the
    // restore left alone shows as the one set in init.
    [[nodiscard]] QString geometry() const
    {
        return QStringLiteral("%1:%2:%3:%4")
            .arg(m_form->x())
            .arg(m_form->y())
            .arg(m_form->width())
            .arg(m_form->height());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Points the executable path into the test folder, so an empty path resolves to the same
        // file that ini() names.
        ExecutableInfo::overridePath(m_dir->filePath("Parvane.exe"));
        // A fixed work area of 1000 by 700 keeps the clamping rows independent of the screen the
        // tests run on.
        WorkArea::setSource([] { return QSize(1000, 700); });
        m_form = std::make_unique<QWidget>();
        m_form->setObjectName("Form1");
        // These defaults, 50:60:616:433, are what a row shows for every value the restore did not
        // set, and 616 is the width the left rule uses when it pulls a window back.
        m_form->move(50, 60);
        m_form->resize(616, 433);
    }

    // The form is destroyed first, then both overrides are cleared so later tests do not see them.
    void cleanup()
    {
        m_form.reset();
        WorkArea::setSource({});
        ExecutableInfo::overridePath(std::nullopt);
    }

    void restoreAppliesAndPullsBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("result");
        // Only the top is raised to 0; a negative left is kept.
        QTest::addRow("left and top below 0") << QByteArray("-8:-8:700:500") << "-8:0:700:500";
        QTest::addRow("saved at -8") << QByteArray("-8:-8:616:433") << "-8:0:616:433";
        // Left is pulled back only when it is greater than the work area's width of 1000, not when
        // it is equal to it.
        QTest::addRow("left equal to the width") << QByteArray("1000:100:616:433") << "1000:100:616:433";
        // The pulled-back left is 1000 less the width the form had before the restore: 1000 − 616
        // = 384, not 1000 − 800.
        QTest::addRow("left beyond, old width") << QByteArray("1200:100:800:500") << "384:100:800:500";
        QTest::addRow("equal to the limits") << QByteArray("10:20:1000:700") << "10:20:1000:700";
        // Width and height are capped at 1000 and 700, and a value exactly at the cap is kept.
        QTest::addRow("one above the limits") << QByteArray("10:20:1001:701") << "10:20:1000:700";
        QTest::addRow("no test against the bottom") << QByteArray("10:900:616:433") << "10:900:616:433";
        QTest::addRow("fifth field never read") << QByteArray("10:20:616:433:abc") << "10:20:616:433";
        QTest::addRow("separator at the end") << QByteArray("10:20:616:433:") << "10:20:616:433";
        QTest::addRow("blank before a number") << QByteArray("10: 20:616:433") << "10:20:616:433";
        // A leading $ reads the field as hexadecimal, so $64 gives 100; a blank before the digits
        // is accepted, as the row above shows.
        QTest::addRow("hexadecimal") << QByteArray("$64:0:616:433") << "100:0:616:433";
        // No window is smaller than the smallest one with a title bar.
        QTest::addRow("height 0") << QByteArray("10:20:600:0") << "10:20:600:39";
        // Sizes below 136 by 39 are raised to that, and in the next row the negative top is raised
        // to 0 on its own.
        QTest::addRow("no size") << QByteArray("0:0:0:0") << "0:0:136:39";
        QTest::addRow("negative size") << QByteArray("100:-50:-600:-394") << "100:0:136:39";
        QTest::addRow("smallest size") << QByteArray("10:20:136:39") << "10:20:136:39";
        // Near the int limits: a window's edges stay 16777215 (the largest window) away from them,
        // and the rules give what they give to any other value.
        const qint64 farthest = 2147483647 - 16777215, nearest = -2147483648LL + 16777215;
        // farthest is 2147483647 − 16777215 = 2130706432 and nearest is −2147483648 + 16777215 =
        // −2130706433; a left this far out is pulled back to 384 like any other left beyond 1000.
        QTest::addRow("left near the int limit") << QByteArray("2147483100:0:600:394") << "384:0:600:394";
        QTest::addRow("top at the int limit")
            << QByteArray("0:2147483647:600:394") << QString("0:%1:600:394").arg(farthest - 433);
        QTest::addRow("all at the int maximum") << QByteArray("2147483647:2147483647:2147483647:2147483647")
                                                << QString("384:%1:1000:433").arg(farthest - 433);
        QTest::addRow("all at the int minimum")
            << QByteArray("-2147483648:-2147483648:-2147483648:-2147483648")
            << QString("%1:0:136:39").arg(nearest);
        QTest::addRow("left at the int minimum, widest")
            << QByteArray("-2147483648:0:2147483647:2147483647") << QString("%1:0:1000:700").arg(nearest);
    }

    void restoreAppliesAndPullsBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, result);
        store(stored);
        RestoreFormGeometry(m_form.get(), ini());
        QCOMPARE(geometry(), result);
    }

    void restoreFailsAtABadOrMissingField_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("result");
        // The first field that is not a valid integer raises the error; the fields before it are
        // already applied and those after it are not, so left 10 stands while top keeps 60.
        QTest::addRow("empty second field") << QByteArray("10::616:433") << ""
                                            << "10:60:616:433";
        // A blank after the digits fails at the first field, so the whole geometry stays as it
        // was.
        QTest::addRow("blank after a number") << QByteArray("10 :20:616:433") << "10 "
                                              << "50:60:616:433";
        // 2147483648 is one past the int maximum, so the failure comes at width, after left and
        // top are set.
        QTest::addRow("out of range") << QByteArray("10:20:2147483648:433") << "2147483648"
                                      << "10:20:616:433";
        // Fewer than four fields fail like an empty field.
        QTest::addRow("empty value") << QByteArray("") << ""
                                     << "50:60:616:433";
        // Missing fields report an empty field, and the fields present before the gap are still
        // applied.
        QTest::addRow("no separator") << QByteArray("10") << ""
                                      << "10:60:616:433";
        QTest::addRow("three fields") << QByteArray("10:20:616") << ""
                                      << "10:20:616:433";
        QTest::addRow("height cut off by the separator") << QByteArray("10:20:800:") << ""
                                                         << "10:20:800:433";
    }

    void restoreFailsAtABadOrMissingField()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, field);
        QFETCH(QString, result);
        store(stored);
        try {
            RestoreFormGeometry(m_form.get(), ini());
            QFAIL("no exception");
        } catch (const EConvertError &error) {
            // The field appears in the message between doubled single quotes exactly as stored, a
            // trailing blank included.
            QCOMPARE(error.message(), "''" + field + "'' n'est pas une valeur entière valide");
        }
        // Checked after the exception, to show which fields took effect before the failure.
        QCOMPARE(geometry(), result);
    }

    // Nothing stored: the form's own geometry goes through the same rules.
    void restoreWithNothingStored()
    {
        RestoreFormGeometry(m_form.get(), ini());
        QCOMPARE(geometry(), QStringLiteral("50:60:616:433"));
        // With no file the form's own 1100,−5 at 1200 by 800 is clamped: left 1000 − 1200 = −200,
        // top 0, size capped at 1000 by 700.
        m_form->move(1100, -5);
        m_form->resize(1200, 800);
        RestoreFormGeometry(m_form.get(), ini());
        QCOMPARE(geometry(), QStringLiteral("-200:0:1000:700"));
        QVERIFY(!QFileInfo::exists(ini()));
    }

    // A stored position places the window, also where a window the system has yet to place seems
    // to stand (0,0); with nothing stored it stays for the system to place.
    void aStoredPositionPlacesTheWindow_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QPoint>("position");
        QTest::addRow("nothing stored") << QByteArray() << false << QPoint(0, 0);
        QTest::addRow("0,0") << QByteArray("0:0:600:394") << true << QPoint(0, 0);
        QTest::addRow("top pulled back to 0") << QByteArray("0:-8:600:394") << true << QPoint(0, 0);
        QTest::addRow("elsewhere") << QByteArray("120:80:600:394") << true << QPoint(120, 80);
    }
    void aStoredPositionPlacesTheWindow()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, placed);
        QFETCH(QPoint, position);
        if (!stored.isEmpty())
            store(stored);
        QWidget form;
        form.setObjectName("Form1");
        form.resize(600, 394);
        RestoreFormGeometry(&form, ini());
        // WA_Moved tells whether the position was set explicitly: it is set for a stored 0,0 and
        // for a top pulled back to 0, and left unset when nothing is stored.
        QCOMPARE(form.testAttribute(Qt::WA_Moved), placed);
        QCOMPARE(form.frameGeometry(), QRect(position, QSize(600, 394)));
    }

    // Width and height are the outer size, frame included: the size restored before the window is
    // shown is the frame's once it has one (the offscreen platform draws one), and what is saved is
    // the frame's position and size.
    void theSizeIsTheOuterOne()
    {
        store("100:50:702:525");
        RestoreFormGeometry(m_form.get(), ini());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const QRect frame = m_form->frameGeometry();
        QVERIFY2(frame != m_form->geometry(), "the window has no frame");
        QTRY_COMPARE(m_form->frameGeometry(), QRect(100, 50, 702, 525));
        // The inner size is smaller than the stored one on both axes, so the stored values went to
        // the frame.
        QVERIFY(m_form->width() < 702 && m_form->height() < 525);
        SaveFormGeometry(m_form.get(), ini());
        QCOMPARE(readBytes(ini()), QByteArray("[Parvane]\nForm1=100:50:702:525\n"));
        // Restored while shown: the frame is known, and the same value changes nothing.
        const QSize inner = m_form->size();
        // Restoring the same value on a shown window must not shrink the inner size a second time
        // by the frame.
        RestoreFormGeometry(m_form.get(), ini());
        QCOMPARE(m_form->frameGeometry(), QRect(100, 50, 702, 525));
        QCOMPARE(m_form->size(), inner);
    }

    // The rules compare outer sizes, frame included, with the work area; Left is brought back by
    // the outer width.
    void theRulesCompareOuterSizes_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("leftBroughtBack"); // to the work area's width less the outer width
        QTest::addRow("one above the limits")
            << QByteArray("10:20:1001:701") << QRect(10, 20, 1000, 700) << false;
        QTest::addRow("equal to the limits")
            << QByteArray("10:20:1000:700") << QRect(10, 20, 1000, 700) << false;
        QTest::addRow("left beyond") << QByteArray("1200:100:800:500") << QRect(0, 100, 800, 500) << true;
    }
    void theRulesCompareOuterSizes()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QRect, frame);
        QFETCH(bool, leftBroughtBack);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const QRect shown = m_form->frameGeometry();
        QVERIFY2(shown != m_form->geometry(), "the window has no frame");
        // The expected left uses the outer width shown before the restore, since the rule pulls
        // left back by the width the form has before the stored one is applied.
        if (leftBroughtBack)
            frame.moveLeft(1000 - shown.width());
        store(stored);
        RestoreFormGeometry(m_form.get(), ini());
        QTRY_COMPARE(m_form->frameGeometry(), frame);
    }

    // The work area is asked afresh for each test and each new value.
    void theWorkAreaIsAskedEachTime()
    {
        int asked = 0;
        WorkArea::setSource([&asked] {
            ++asked;
            return QSize(1000, 700);
        });
        store("1200:100:1001:701");
        RestoreFormGeometry(m_form.get(), ini());
        QCOMPARE(geometry(), QStringLiteral("384:100:1000:700"));
        // The count pins how many times one restore with these out-of-range values queries the
        // source; a restore that kept the size between rules would ask fewer times.
        QCOMPARE(asked, 6);
    }

    void saveWritesTheGeometryUnderTheFormsName()
    {
        m_form->move(-8, -8);
        SaveFormGeometry(m_form.get(), ini());
        QCOMPARE(readBytes(ini()), QByteArray("[Parvane]\nForm1=-8:-8:616:433\n"));
        RestoreFormGeometry(m_form.get(), ini());
        QCOMPARE(geometry(), QStringLiteral("-8:0:616:433"));
    }

    void emptyPathUsesTheFileBesideTheExecutable()
    {
        m_form->move(120, 80);
        // An empty path saves to and restores from the file beside the overridden executable path.
        SaveFormGeometry(m_form.get(), QString());
        m_form->move(0, 0);
        RestoreFormGeometry(m_form.get(), QString());
        QCOMPARE(geometry(), QStringLiteral("120:80:616:433"));
        QVERIFY(QFileInfo::exists(ini()));
    }

    // A folder stands where the file would be written: fails for root too.
    void saveFailureRaisesTheSettingsError()
    {
        QVERIFY(QDir(m_dir->path()).mkdir("Parvane.INI"));
        try {
            SaveFormGeometry(m_form.get(), QString());
            QFAIL("no exception");
        } catch (const EIniFileException &error) {
            QCOMPARE(error.message(), "Impossible d'écrire dans " + ini() + ". " + systemErrorText(EISDIR));
        }
    }

    void splitToArray_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::addRow("a:b:c") << ":"
                               << "a:b:c" << QStringList{"a", "b", "c"};
        QTest::addRow("a::c") << ":"
                              << "a::c" << QStringList{"a", "", "c"};
        QTest::addRow(":a") << ":"
                            << ":a" << QStringList{"", "a"};
        // A separator at the very end adds no empty last field, yet an empty field before it is
        // kept: "a::" gives "a" and "", and ":" gives one empty field.
        QTest::addRow("a:") << ":"
                            << "a:" << QStringList{"a"};
        QTest::addRow("a::") << ":"
                             << "a::" << QStringList{"a", ""};
        QTest::addRow(":") << ":"
                           << ":" << QStringList{""};
        QTest::addRow("empty text") << ":"
                                    << "" << QStringList{};
        QTest::addRow("no separator") << ":"
                                      << "abc" << QStringList{"abc"};
        // An empty separator never splits, and empty text gives no field at all, whatever the
        // separator.
        QTest::addRow("empty separator") << ""
                                         << "abc" << QStringList{"abc"};
        QTest::addRow("both empty") << ""
                                    << "" << QStringList{};
        // Matches are taken left to right without overlap: in ":::" the first two colons split and
        // the third stays with c.
        QTest::addRow("two colons") << "::"
                                    << "a::b:::c" << QStringList{"a", "b", ":c"};
        // Matching is case-sensitive, so X does not split at x.
        QTest::addRow("case counts") << "X"
                                     << "axb" << QStringList{"axb"};
    }

    void splitToArray()
    {
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitToArray(text, separator), fields);
    }
};

QTEST_MAIN(TestFormGeometry)
#include "tst_formgeometry.moc"
