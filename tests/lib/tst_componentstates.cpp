/*
 * Qt Test cases for SaveComponentStates and RestoreComponentStates, which write the checked state
 * of a form's check items as 1 or 0 under the section CASES_A_COCHER and read it back. init gives
 * each test a fresh temporary folder and a widget named Form1, and cleanup destroys the widget;
 * every item made with addItem is owned by the form or by one of its menus. The cases cover
 * restore with a missing file, section or key and with values that are not integers, which objects
 * count as check items and in what order, that nothing touches the file when there are no items,
 * and the error raised when the file cannot be written.
 */
#include "exception.h"
#include "mq32_ini.h"
#include "systemerror.h"
#include "textfixtures.h"

#include <cerrno>
#include <memory>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// The action is owned by owner, so destroying the form destroys it; its object name is the key the
// routines read and write.
QAction *addItem(QObject *owner, const QString &name, bool checked)
{
    auto *action = new QAction(owner);
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

class TestComponentStates : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_form;

    // The settings file in this test's own folder; it does not exist until a test writes it.
    [[nodiscard]] QString ini() const { return m_dir->filePath("Parvane.INI"); }

private Q_SLOTS:
    void init()
    {
        // A new folder for each test and each data row, so no file carries over from an earlier
        // case.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_form = std::make_unique<QWidget>();
        m_form->setObjectName("Form1");
    }

    void cleanup() { m_form.reset(); }

    void restoreReadsTheStoredState_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<bool>("checkedAfter");
        // The first three rows lack the file, the section or the key, and the item keeps its
        // state.
        QTest::addRow("no file") << QByteArray() << true << true;
        QTest::addRow("no section") << QByteArray("[Parvane]\nForm1=1:2:3:4\n") << true << true;
        QTest::addRow("no key") << QByteArray("[CASES_A_COCHER]\nother=0\n") << true << true;
        QTest::addRow("0") << QByteArray("[CASES_A_COCHER]\nchk_AUTO=0\n") << true << false;
        QTest::addRow("1") << QByteArray("[CASES_A_COCHER]\nchk_AUTO=1\n") << false << true;
        // Any integer other than 0 counts as checked.
        QTest::addRow("other integer") << QByteArray("[CASES_A_COCHER]\nchk_AUTO=-2\n") << false << true;
        // An empty or non-integer value leaves the item as it was, in both directions, as this row
        // and the last two show.
        QTest::addRow("empty keeps checked") << QByteArray("[CASES_A_COCHER]\nchk_AUTO=\n") << true << true;
        QTest::addRow("word keeps checked") << QByteArray("[CASES_A_COCHER]\nchk_AUTO=oui\n") << true << true;
        QTest::addRow("word keeps unchecked")
            << QByteArray("[CASES_A_COCHER]\nchk_AUTO=oui\n") << false << false;
    }

    void restoreReadsTheStoredState()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, checkedBefore);
        QFETCH(bool, checkedAfter);
        // For the no file row nothing is written, so the path names no file at all.
        if (!settings.isEmpty())
            writeBytes(ini(), settings);
        QAction *item = addItem(m_form.get(), "chk_AUTO", checkedBefore);
        RestoreComponentStates(m_form.get(), ini());
        QCOMPARE(item->isChecked(), checkedAfter);
    }

    void saveWritesOneOrZero()
    {
        QAction *item = addItem(m_form.get(), "chk_AUTO", true);
        SaveComponentStates(m_form.get(), ini());
        // The whole file is the section header and one key per item, and it is rewritten on each
        // save.
        QCOMPARE(readBytes(ini()), QByteArray("[CASES_A_COCHER]\nchk_AUTO=1\n"));
        item->setChecked(false);
        SaveComponentStates(m_form.get(), ini());
        QCOMPARE(readBytes(ini()), QByteArray("[CASES_A_COCHER]\nchk_AUTO=0\n"));
        // The item is checked again before restoring, so the unchecked result can only come from
        // the stored 0.
        item->setChecked(true);
        RestoreComponentStates(m_form.get(), ini());
        QVERIFY(!item->isChecked());
    }

    // Only actions whose name holds "chk_" in exactly that case are check items, wherever the
    // form owns them, in the order the form created them.
    void onlyCheckItemsInCreationOrder()
    {
        addItem(m_form.get(), "chk_B", true);
        auto *menu = new QMenu(m_form.get());
        menu->setObjectName("PopupMenu1");
        addItem(menu, "xchk_A", false);
        addItem(menu, "CHK_upper", true);
        addItem(menu, "Chk_mixed", true);
        addItem(m_form.get(), "plain", true);
        auto *box = new QCheckBox(m_form.get());
        box->setObjectName("chk_box");
        box->setChecked(true);
        addItem(m_form.get(), "chk_C", false);

        // xchk_A counts because it holds chk_ inside its name, CHK_upper and Chk_mixed differ in
        // case and do not, and the checkbox is skipped because only actions count; the menu item
        // falls between chk_B and chk_C in creation order.
        SaveComponentStates(m_form.get(), ini());
        QCOMPARE(readBytes(ini()), QByteArray("[CASES_A_COCHER]\nchk_B=1\nxchk_A=0\nchk_C=0\n"));

        writeBytes(
            ini(),
            "[CASES_A_COCHER]\nchk_B=0\nxchk_A=1\nCHK_upper=0\nChk_mixed=0\nplain=0\nchk_box=0\nchk_C=1\n");
        // The file stores 0 for plain, chk_box and the wrong-case names, yet they keep their
        // checked state; only the three keys that were saved are applied.
        RestoreComponentStates(m_form.get(), ini());
        const auto checked = [this](const char *name) {
            return m_form->findChild<QAction *>(name)->isChecked();
        };
        QVERIFY(!checked("chk_B"));
        QVERIFY(checked("xchk_A"));
        QVERIFY(checked("CHK_upper"));
        QVERIFY(checked("Chk_mixed"));
        QVERIFY(checked("plain"));
        QVERIFY(box->isChecked());
        QVERIFY(checked("chk_C"));
    }

    // The order is that of creation, not of the owners: an item created on the form after the
    // menu, and before an item created inside that menu, comes first in both routines.
    void creationOrderAcrossOwners()
    {
        auto *menu = new QMenu(m_form.get());
        auto *submenu = new QMenu(menu);
        addItem(submenu, "chk_W", true);
        addItem(m_form.get(), "chk_X", true);
        addItem(menu, "chk_Y", false);
        addItem(submenu, "chk_Z", true);
        QStringList visited;
        // Records each item whose checked state changes during the restore, in the order the
        // restore sets them.
        for (auto *item : m_form->findChildren<QAction *>())
            connect(item, &QAction::toggled, this, [&visited, item] { visited.append(item->objectName()); });

        SaveComponentStates(m_form.get(), ini());
        QCOMPARE(readBytes(ini()), QByteArray("[CASES_A_COCHER]\nchk_W=1\nchk_X=1\nchk_Y=0\nchk_Z=1\n"));

        // The keys are written in reverse order and every value differs from the current state, so
        // each item emits toggled exactly once and visited shows the order the restore walks, not
        // the order of the file.
        writeBytes(ini(), "[CASES_A_COCHER]\nchk_Z=0\nchk_Y=1\nchk_X=0\nchk_W=0\n");
        RestoreComponentStates(m_form.get(), ini());
        QCOMPARE(visited, (QStringList{"chk_W", "chk_X", "chk_Y", "chk_Z"}));
    }

    // Without check items neither routine touches the settings file: a path where no file can
    // be written shows that nothing was tried.
    void noCheckItemNoAccess()
    {
        addItem(m_form.get(), "plain", true);
        auto *box = new QCheckBox(m_form.get());
        box->setObjectName("chk_box");
        SaveComponentStates(m_form.get(), ini());
        RestoreComponentStates(m_form.get(), ini());
        QVERIFY(!QFileInfo::exists(ini()));
        // The call returns without an exception although the folder named missing does not exist.
        SaveComponentStates(m_form.get(), m_dir->filePath("missing/Parvane.INI"));
    }

    // A folder stands where the file would be written, which fails for root too.
    void saveFailureRaisesTheSettingsError()
    {
        addItem(m_form.get(), "chk_AUTO", true);
        // A folder with the settings file's name makes the write fail with EISDIR, whose system
        // text ends the expected message.
        QVERIFY(QDir(m_dir->path()).mkdir("Parvane.INI"));
        try {
            SaveComponentStates(m_form.get(), ini());
            QFAIL("no exception");
        } catch (const EIniFileException &error) {
            QCOMPARE(error.message(), "Impossible d'écrire dans " + ini() + ". " + systemErrorText(EISDIR));
        }
    }
};

QTEST_MAIN(TestComponentStates)
#include "tst_componentstates.moc"
