// The list's context menu and the window's keyboard: items, captions, French shortcut texts,
// images, the bold default item, enabled states, and which keys act where the focus is.
#include "checklistbox.h"
#include "checklistmodel.h"
#include "formfixture.h"
#include "imagelist.h"
#include "popupmenu.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>

namespace {

// Shows how a PopupMenu presents an item, through its protected style option.
class MenuProbe : public PopupMenu
{
public:
    // Fills the option the way PopupMenu would for drawing, so tests can read the drawn text and
    // font without painting anything.
    [[nodiscard]] QStyleOptionMenuItem optionFor(QAction *item)
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, item);
        return option;
    }
};

} // namespace

// Each test gets a freshly shown form in init and drops it in cleanup, so focus, clipboard text
// and enabled states don't carry from one test to the next.
class TestContextMenu : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture> m_fixture;

    // Components are looked up by their object names in the form.
    QAction *item(const char *name) { return m_fixture->component<QAction>(name); }
    QWidget *list() { return m_fixture->component<QWidget>("JvCheckListBox1"); }
    QLineEdit *searchBox() { return m_fixture->component<QLineEdit>("Edit1"); }
    QMenu *menu() { return m_fixture->component<QMenu>("PopupMenu1"); }

    // Waits until the application reports the new focus widget, since the focus change may not be
    // immediate; any text other than "list" means the search box.
    void focus(const QString &where)
    {
        QWidget *widget = where == QLatin1String("list") ? list() : searchBox();
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<FormFixture>();
        // Focus and shortcut tests need the window shown and active.
        QVERIFY(m_fixture->showActive());
        // A known clipboard text lets the tests tell whether copy or paste touched the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("presse-papiers"));
    }
    void cleanup() { m_fixture.reset(); }

    void itemsInOrder()
    {
        // Collects object names in menu order, separators included.
        QStringList names;
        for (const QAction *action : menu()->actions())
            names.append(action->objectName());
        QCOMPARE(names,
                 QStringList({"Parvane", "N4", "Enregistrer1", "COPY", "mnu_COPYSEL", "SORT", "N5",
                              "chk_AUTO", "N3", "outslectionner1", "Coller1", "N1", "N2", "Quitter1"}));
        // These four are separators; N1 is not, since its row in the data below has the caption
        // "C&opier".
        for (const char *separator : {"N4", "N5", "N3", "N2"})
            QVERIFY(item(separator)->isSeparator());
        QCOMPARE(menu()->defaultAction(), item("COPY"));
    }

    void itemCaptionsShortcutsAndImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("shown"); // the text the menu draws
        QTest::addColumn<int>("image");     // index in ImageList1, -1 for none
        // For an item with no key the drawn text is the caption alone; otherwise a tab and the
        // key's text in French follow the caption.
        QTest::addRow("Parvane") << "Parvane"
                                 << "Extraire" << QKeySequence(Qt::Key_F5) << "Extraire\tF5" << 4;
        QTest::addRow("Enregistrer1") << "Enregistrer1"
                                      << "Enregistrer ..." << QKeySequence() << "Enregistrer ..." << 3;
        // The caption's trailing space stays in front of the tab.
        QTest::addRow("COPY") << "COPY"
                              << "Copier toute la liste dans le presse papier "
                              << QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_C)
                              << "Copier toute la liste dans le presse papier \tMaj+Ctrl+C" << 2;
        QTest::addRow("mnu_COPYSEL") << "mnu_COPYSEL"
                                     << "Copier des emails cochés"
                                     << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)
                                     << "Copier des emails cochés\tCtrl+Alt+C" << -1;
        QTest::addRow("SORT") << "SORT"
                              << "Trier la liste" << QKeySequence(Qt::CTRL | Qt::Key_T)
                              << "Trier la liste\tCtrl+T" << -1;
        QTest::addRow("chk_AUTO") << "chk_AUTO"
                                  << "Extraction automatique" << QKeySequence() << "Extraction automatique"
                                  << -1;
        QTest::addRow("outslectionner1") << "outslectionner1"
                                         << "&Tout sélectionner" << QKeySequence(Qt::CTRL | Qt::Key_A)
                                         << "&Tout sélectionner\tCtrl+A" << -1;
        QTest::addRow("Coller1") << "Coller1"
                                 << "Co&ller" << QKeySequence(Qt::CTRL | Qt::Key_V) << "Co&ller\tCtrl+V" << 3;
        QTest::addRow("N1") << "N1"
                            << "C&opier" << QKeySequence(Qt::CTRL | Qt::Key_C) << "C&opier\tCtrl+C" << 1;
        QTest::addRow("Quitter1") << "Quitter1"
                                  << "&Quitter" << QKeySequence(Qt::CTRL | Qt::Key_Q) << "&Quitter\tCtrl+Q"
                                  << 0;
    }
    void itemCaptionsShortcutsAndImages()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, shown);
        QFETCH(int, image);
        QAction *menuItem = m_fixture->form().findChild<QAction *>(name);
        QCOMPARE(menuItem->text(), caption);
        QCOMPARE(menuItem->shortcut(), shortcut);
        // The item is added to a separate probe menu so that its drawn text can be read.
        MenuProbe probe;
        probe.addAction(menuItem);
        // The key text comes from the shortcut itself; the caption checked above holds no tab.
        QCOMPARE(probe.optionFor(menuItem).text, shown);
        if (image < 0) {
            QVERIFY(menuItem->icon().isNull());
        } else {
            // Equal cache keys mean the item holds the same icon data as the image list's entry,
            // not merely a picture that looks alike.
            const QIcon expected = m_fixture->component<ImageList>("ImageList1")->image(image);
            QVERIFY(!expected.isNull());
            QCOMPARE(menuItem->icon().cacheKey(), expected.cacheKey());
        }
    }

    void defaultItemIsBold()
    {
        // A new menu with just two items isolates the default flag: only the default item gets a
        // bold font.
        MenuProbe probe;
        probe.addAction(item("COPY"));
        probe.addAction(item("SORT"));
        probe.setDefaultAction(item("COPY"));
        QVERIFY(probe.optionFor(item("COPY")).font.bold());
        QVERIFY(!probe.optionFor(item("SORT")).font.bold());
    }

    // Tool tips and status tips are read straight from the items; Parvane has no status tip.
    void itemsShowTheHintsOfTheirActions()
    {
        QCOMPARE(item("Quitter1")->toolTip(), QStringLiteral("Quitter"));
        QCOMPARE(item("Quitter1")->statusTip(), QStringLiteral("Quitte l'application"));
        QCOMPARE(item("N1")->statusTip(),
                 QStringLiteral("Copie la sélection et la place dans le Presse-papiers"));
        QCOMPARE(item("Coller1")->statusTip(), QStringLiteral("Insère le contenu du Presse-papiers"));
        QCOMPARE(item("outslectionner1")->toolTip(), QStringLiteral("Tout sélectionner"));
        QCOMPARE(item("outslectionner1")->statusTip(),
                 QStringLiteral("Sélectionne l'intégralité du document"));
        QVERIFY(item("Parvane")->statusTip().isEmpty());
    }

    void actionsCarryTheirCategories_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("category");
        QTest::addRow("exit") << "FichierFileExit1" << "Fichier";
        QTest::addRow("copy") << "EditionEditCopy1" << "Edition";
        QTest::addRow("paste") << "EditionEditPaste1" << "Edition";
        QTest::addRow("select all") << "EditionEditSelectAll1" << "Edition";
        QTest::addRow("extract") << "Extract" << "Fichier";
    }

    void actionsCarryTheirCategories()
    {
        QFETCH(QString, action);
        QFETCH(QString, category);
        // The category is a dynamic property on each action, read by name.
        QCOMPARE(item(action.toUtf8().constData())->property("category").toString(), category);
    }

    void editItemsGreyedWhileTheListHasTheFocus()
    {
        // The search box holds selected text, yet with the list focused the edit items must be
        // greyed, so their state follows the focus and not the text.
        searchBox()->setText(QStringLiteral("abc"));
        searchBox()->selectAll();
        focus(QStringLiteral("list"));
        // A keyboard context menu event, as from the menu key, sent straight to the list.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), list()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(list(), &event);
        // The menu may show later, so the test waits for it.
        QTRY_VERIFY(menu()->isVisible());
        for (const char *name : {"outslectionner1", "Coller1", "N1"})
            QVERIFY2(!item(name)->isEnabled(), name);
        for (const char *name :
             {"Parvane", "Enregistrer1", "COPY", "mnu_COPYSEL", "SORT", "chk_AUTO", "Quitter1"})
            QVERIFY2(item(name)->isEnabled(), name);
        // Hidden so the open menu doesn't last into cleanup.
        menu()->hide();
    }

    void menuOpensOnARightClickInTheList()
    {
        auto *view = static_cast<QListView *>(list());
        // A mouse right-click lands on the viewport, and the menu must open at the click's global
        // position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 30),
                                view->viewport()->mapToGlobal(QPoint(20, 30)));
        QApplication::sendEvent(view->viewport(), &event);
        QTRY_VERIFY(menu()->isVisible());
        QCOMPARE(menu()->pos(), view->viewport()->mapToGlobal(QPoint(20, 30)));
        menu()->hide();
    }

    void editActionsEnabledOnlyWhenTheyCanAct()
    {
        auto *copy = m_fixture->component<QAction>("EditionEditCopy1");
        auto *paste = m_fixture->component<QAction>("EditionEditPaste1");
        auto *selectAll = m_fixture->component<QAction>("EditionEditSelectAll1");
        // In the search box copy needs selected text, paste needs text on the clipboard and select
        // all needs any text.
        focus(QStringLiteral("edit"));
        QVERIFY(!copy->isEnabled());
        QVERIFY(paste->isEnabled());
        QVERIFY(!selectAll->isEnabled());
        QTest::keyClicks(searchBox(), "abc");
        QVERIFY(selectAll->isEnabled());
        QVERIFY(!copy->isEnabled());
        searchBox()->setSelection(0, 2);
        QVERIFY(copy->isEnabled());
        QVERIFY(item("N1")->isEnabled()); // the menu item follows its action
        // Clearing the clipboard must turn paste off at once, with no change of focus.
        QGuiApplication::clipboard()->clear();
        QVERIFY(!paste->isEnabled());
        QVERIFY(!item("Coller1")->isEnabled());
        // With the list focused, copy, select all and the copy item turn off even though the
        // search box still has a selection.
        focus(QStringLiteral("list"));
        QVERIFY(!copy->isEnabled());
        QVERIFY(!selectAll->isEnabled());
        QVERIFY(!item("N1")->isEnabled());
    }

    void itemKeysWorkOnlyInTheList_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("triggered");
        // Each item's key is tried twice: in the list, where it must trigger its action once, and
        // in the search box, where it must not trigger it.
        const struct
        {
            const char *name;
            QKeyCombination keys;
        } items[] = {{"Extract", Qt::Key_F5},
                     {"COPY", Qt::SHIFT | Qt::CTRL | Qt::Key_C},
                     {"mnu_COPYSEL", Qt::CTRL | Qt::ALT | Qt::Key_C},
                     {"SORT", Qt::CTRL | Qt::Key_T}};
        for (const auto &row : items) {
            // Row names such as "SORT in the list" tell the two cases apart in the output.
            QTest::addRow("%s in the list", row.name) << "list" << row.name << QKeySequence(row.keys) << 1;
            QTest::addRow("%s in the search box", row.name)
                << "edit" << row.name << QKeySequence(row.keys) << 0;
        }
    }
    void itemKeysWorkOnlyInTheList()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(QKeySequence, keys);
        QFETCH(int, triggered);
        focus(where);
        QSignalSpy spy(m_fixture->form().findChild<QAction *>(name), &QAction::triggered);
        // Keys go to whichever widget has the focus, as a user's keys would.
        QTest::keySequence(QApplication::focusWidget(), keys);
        QCOMPARE(spy.size(), triggered);
        // None of these keys may close the form.
        QVERIFY(m_fixture->form().isVisible());
        // No error dialog may appear, whether or not the key triggered its action.
        QVERIFY(m_fixture->dialogs().calls(FakeDialogs::Kind::Error).isEmpty());
    }

    void quitKeyClosesOnlyFromTheList()
    {
        TForm1 &form = m_fixture->form();
        focus(QStringLiteral("edit"));
        // In the search box Ctrl+Q neither closes the form nor types anything into the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(form.isVisible());
        QCOMPARE(searchBox()->text(), QString());

        focus(QStringLiteral("list"));
        // From the list the same key triggers the exit action, which hides the form.
        QSignalSpy exit(m_fixture->component<QAction>("FichierFileExit1"), &QAction::triggered);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(exit.size(), 1);
        QVERIFY(!form.isVisible());
    }

    void copyKeyCopiesTheSearchBoxSelectionOnly()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        focus(QStringLiteral("edit"));
        QTest::keyClicks(searchBox(), "alpha@beta");
        // Ctrl+C with nothing selected leaves the clipboard holding the text set in init.
        QTest::keyClick(searchBox(), Qt::Key_C, Qt::ControlModifier); // nothing selected
        QCOMPARE(clipboard->text(), QStringLiteral("presse-papiers"));
        searchBox()->setSelection(0, 5);
        QTest::keyClick(searchBox(), Qt::Key_C, Qt::ControlModifier);
        // Selecting 5 characters from position 0 of "alpha@beta" gives "alpha".
        QCOMPARE(clipboard->text(), QStringLiteral("alpha"));

        // In the list the disabled copy item takes the key: the list's own copy of its current
        // entry must not run either.
        clipboard->setText(QStringLiteral("autre"));
        auto *checkList = static_cast<CheckListBox *>(list());
        EntryList entries;
        entries.append(u"un@exemple.fr");
        // One entry, made current, so the list has something it could copy.
        checkList->listModel()->assign(std::move(entries));
        checkList->selectItem(0);
        focus(QStringLiteral("list"));
        QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
        // The clipboard still holds the text set just before the key press.
        QCOMPARE(clipboard->text(), QStringLiteral("autre"));
    }

    void pasteAndSelectAllKeysActOnTheSearchBoxOnly()
    {
        focus(QStringLiteral("list"));
        // With the list focused, paste and select all leave the search box untouched.
        QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(searchBox()->text(), QString());

        focus(QStringLiteral("edit"));
        QTest::keyClick(searchBox(), Qt::Key_V, Qt::ControlModifier);
        // In the search box paste inserts the text set in init, and select all then selects all of
        // it.
        QCOMPARE(searchBox()->text(), QStringLiteral("presse-papiers"));
        QTest::keyClick(searchBox(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(searchBox()->selectedText(), QStringLiteral("presse-papiers"));
    }
};

// Runs each private slot as a test, with init and cleanup around each one.
QTEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"
