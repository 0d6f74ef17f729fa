// The search box and status panels 1 to 3: typing selects the first match and writes no panel;
// a user's selection writes the index and text; a tick writes the count of checked entries; loads
// leave the panels alone.
#include "checklistbox.h"
#include "checklistmodel.h"
#include "formfixture.h"
#include "labeltext.h"
#include "lineeditmenu.h"
#include "textfixtures.h"
#include "workarea.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestSearchPanels : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture> m_fixture;

    FormFixture &fixture() { return *m_fixture; }
    CheckListBox &list() { return fixture().list(); }
    CheckListModel &model() { return *list().listModel(); }
    QLineEdit *searchBox() { return fixture().component<QLineEdit>("Edit1"); }

    void clickEntry(int row)
    {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                          list().visualRect(model().index(row)).center());
    }
    // The space bar on the entry, made current by the program first.
    void tickEntry(int row)
    {
        list().selectItem(row);
        QTest::keyClick(&list(), Qt::Key_Space);
    }
    void focus(QWidget *widget)
    {
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }

private Q_SLOTS:
    void initTestCase()
    {
        WorkArea::setSource([] { return QSize(1280, 1024); });
    }
    void cleanupTestCase() { WorkArea::setSource({}); }
    void init()
    {
        m_fixture = std::make_unique<FormFixture>();
        QVERIFY(fixture().showActive());
        model().assign(toEntryList({"Paris", "Lyon", "Nantes"}));
    }
    void cleanup() { m_fixture.reset(); }

    void searchSelectsTheFirstMatchAndWritesNoPanel()
    {
        clickEntry(2);
        QCOMPARE(fixture().panelTexts(), QStringList({"", "2", "", "Nantes"}));
        focus(searchBox());

        QTest::keyClick(searchBox(), Qt::Key_L);
        QCOMPARE(list().itemIndex(), 1);
        QTest::keyClick(searchBox(), Qt::Key_Y);
        QCOMPARE(list().itemIndex(), 1);
        QTest::keyClick(searchBox(), Qt::Key_Backspace);
        QTest::keyClick(searchBox(), Qt::Key_Backspace);
        QCOMPARE(searchBox()->text(), QString());
        QCOMPARE(list().itemIndex(), 1); // the empty text finds nothing and moves nothing
        QCOMPARE(fixture().panelTexts(), QStringList({"", "2", "", "Nantes"}));
        QCOMPARE(QApplication::focusWidget(), searchBox());
    }

    void searchFromTheFirstEntryIgnoringCase()
    {
        focus(searchBox());
        QTest::keyClicks(searchBox(), "AN");
        QCOMPARE(list().itemIndex(), 2); // "Nantes"; "Paris" has no "an"
        searchBox()->selectAll();
        QTest::keyClicks(searchBox(), "xyz");
        QCOMPARE(list().itemIndex(), 2);
    }

    void userSelectionWritesIndexAndText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("index");
        QTest::addRow("click") << "click" << 2;
        QTest::addRow("arrow key") << "down" << 1;
        QTest::addRow("End key") << "end" << 2;
        QTest::addRow("type-ahead") << "type" << 1;
    }
    void userSelectionWritesIndexAndText()
    {
        QFETCH(QString, how);
        QFETCH(int, index);
        focus(&list());
        if (how == "click") {
            clickEntry(2);
        } else if (how == "down") {
            list().selectItem(0);
            QTest::keyClick(&list(), Qt::Key_Down);
        } else if (how == "end") {
            list().selectItem(0);
            QTest::keyClick(&list(), Qt::Key_End);
        } else {
            QTest::keyClick(&list(), Qt::Key_L);
        }
        QCOMPARE(list().itemIndex(), index);
        QCOMPARE(fixture().panelTexts(),
                 QStringList({"", QString::number(index), "", model().text(index).toString()}));
    }

    // Panel 3 takes an entry whole up to what a row of the list shows; beyond that no panel
    // could show more, and laying out the rest would stall the window.
    void longEntryInPanel3_data()
    {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<qsizetype>("shown");
        QTest::addRow("wider than the panel") << qsizetype(5000) << qsizetype(5000);
        QTest::addRow("at the row limit") << CheckListModel::kDisplayLimit << CheckListModel::kDisplayLimit;
        QTest::addRow("beyond the row limit")
            << CheckListModel::kDisplayLimit * 8 << CheckListModel::kDisplayLimit;
    }
    void longEntryInPanel3()
    {
        QFETCH(qsizetype, length);
        QFETCH(qsizetype, shown);
        QString entry(length, QLatin1Char('x'));
        for (qsizetype i = 0; i < length; i += 1000)
            entry[i] = QLatin1Char('@');
        model().assign(toEntryList({entry}));
        clickEntry(0);
        QCOMPARE(fixture().panelTexts()[3], entry.left(shown));
    }

    // Entries come from HTML pages and mail exports: panel 3 shows them as they stand.
    void panel3ShowsTheEntryAsItStands_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addRow("tags") << QStringLiteral("<b>jean@exemple.fr</b>");
        QTest::addRow("entity") << QStringLiteral("a &lt;b@c&gt;");
    }
    void panel3ShowsTheEntryAsItStands()
    {
        QFETCH(QString, entry);
        model().assign(toEntryList({QStringLiteral("x"), entry}));
        clickEntry(1);
        QCOMPARE(shownText(*fixture().statusPanels()[3]), entry);
        QCOMPARE(shownText(*fixture().statusPanels()[1]), QStringLiteral("1"));
    }

    // Two copied lines pasted into the search box: the box keeps the first, as a one-line box
    // does, and the search finds it.
    void pasteKeepsTheFirstLine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("Ctrl+V") << "key";
        QTest::addRow("the window's paste action") << "action";
        QTest::addRow("the search box's own menu") << "menu";
    }
    void pasteKeepsTheFirstLine()
    {
        QFETCH(QString, how);
        focus(searchBox());
        QGuiApplication::clipboard()->setText(QStringLiteral("Lyon\r\nNantes"));
        if (how == QLatin1String("key")) {
            QTest::keyClick(searchBox(), Qt::Key_V, Qt::ControlModifier);
        } else if (how == QLatin1String("action")) {
            auto *paste = fixture().component<QAction>("EditionEditPaste1");
            QTRY_VERIFY(paste->isEnabled());
            paste->trigger();
        } else {
            QVERIFY(pasteFromOwnMenu(*searchBox()));
        }
        QCOMPARE(searchBox()->text(), QStringLiteral("Lyon"));
        QCOMPARE(list().itemIndex(), 1);
    }

    // Counted over the whole list, not only the rows in view.
    void ticksWriteTheCheckedCount()
    {
        QStringList entries;
        for (int i = 0; i < 1000; ++i)
            entries.append(QStringLiteral("e%1").arg(i));
        model().assign(toEntryList(entries));
        focus(&list());
        QStringList counts;
        for (int row : {0, 4, 0, 4}) {
            tickEntry(row);
            counts.append(fixture().panelTexts()[2]);
        }
        QCOMPARE(counts, QStringList({"1", "2", "1", "0"}));

        model().setChecked(900, true); // out of view, by the program: no count yet
        QCOMPARE(fixture().panelTexts()[2], QStringLiteral("0"));
        tickEntry(1);
        QCOMPARE(fixture().panelTexts()[2], QStringLiteral("2"));
    }

    void loadsAndCommandsLeaveThePanels()
    {
        focus(&list());
        tickEntry(0);
        clickEntry(2);
        const QStringList panels = {"", "2", "1", "Nantes"};
        QCOMPARE(fixture().panelTexts(), panels);

        const QString path = fixture().filePath("nouveau.txt");
        writeBytes(path, "un@x.fr\r\ndeux@x.fr\r\n");
        fixture().dropFiles({path});
        QCOMPARE(fixture().entries(), QStringList({"un@x.fr", "deux@x.fr"}));
        QCOMPARE(model().checkedCount(), 0);
        QCOMPARE(fixture().panelTexts(), QStringList({"2 adresses", "2", "1", "Nantes"}));
    }
};

QTEST_MAIN(TestSearchPanels)
#include "tst_searchpanels.moc"
