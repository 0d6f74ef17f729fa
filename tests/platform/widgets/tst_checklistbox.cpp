/*
 * Tests CheckListBox, a list view of checkable entries over a CheckListModel, inside a real shown
 * and activated window. Each test builds a Window with a line edit above the list, fills the model
 * with assign, and spies on userSelected and userToggledCheck. User input (clicks, keys,
 * type-ahead) must emit these signals, while the same changes made by code must emit nothing.
 * ProbedCheckListBox reaches protected view members to find the check indicator where the style
 * draws it, and to measure every row with the delegate as the reference for the horizontal scroll
 * bar. Focus, scrolling and layout checks wait on the event loop with QTRY macros or
 * processEvents.
 */
#include "checklistbox.h"
#include "checklistmodel.h"
#include "textfixtures.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Gives count texts with the index zero-padded to three digits, so numbered(3) is "entry 000",
// "entry 001", "entry 002". Their string order matches their numeric order up to 999.
QStringList numbered(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(u"entry %1"_s.arg(i, 3, 10, QLatin1Char('0')));
    return texts;
}

// Opens the protected view option so that a test can find the check box as the style draws it.
class ProbedCheckListBox : public CheckListBox
{
public:
    // Builds the option the view paints with, places it on the row's visual rect, adds the check
    // indicator feature and asks the style where the indicator goes. The rect is in viewport
    // coordinates, which is why tests click its centre on viewport().
    QRect checkBoxRect(int row)
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(listModel()->index(row));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    }
    // The widest row as the delegate sizes it, every row measured one by one.
    int widestRowMeasuredOneByOne()
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // Starting at 0 makes an empty model, or rows of no width, give 0. A scroll bar maximum of
        // 0 is then expected.
        int widest = 0;
        for (int row = 0; row < listModel()->rowCount(); ++row)
            widest = std::max(widest, itemDelegate()->sizeHint(option, listModel()->index(row)).width());
        return widest;
    }
};

// A window with a line edit above the list, as the search box stands above it.
struct Window
{
    // Parent of both the edit and the list, so destroying the Window destroys them too. The list
    // only gets this parent in the constructor.
    QWidget widget;
    QLineEdit *edit = new QLineEdit(&widget);
    ProbedCheckListBox *list = new ProbedCheckListBox;
    // The spies are declared after list, so member initialisation has already built the list when
    // they connect to it.
    QSignalSpy selected{list, &CheckListBox::userSelected};
    QSignalSpy toggled{list, &CheckListBox::userToggledCheck};

    // The edit takes the top 24 pixels and the list the 120 below from y 30, in a 200 by 150
    // window. The window is shown and made active before the list takes focus, so key clicks reach
    // the list.
    explicit Window(const QStringList &entries)
    {
        list->setParent(&widget);
        edit->setGeometry(0, 0, 200, 24);
        list->setGeometry(0, 30, 200, 120);
        widget.resize(200, 150);
        list->listModel()->assign(toEntryList(entries));
        widget.show();
        QApplication::setActiveWindow(&widget);
        list->setFocus();
    }
    // Centre of the row's visual rect in viewport coordinates, for clicks sent to the viewport.
    [[nodiscard]] QPoint centreOf(int row) const
    {
        return list->visualRect(list->listModel()->index(row)).center();
    }
    // The row under the viewport's top-left corner, or -1 when no row lies there.
    [[nodiscard]] int firstVisibleRow() const { return list->indexAt(QPoint(1, 1)).row(); }
};
} // namespace

class TestCheckListBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // itemIndex reports -1 while nothing is selected. selectItem from code selects exactly one row
    // and never emits userSelected, so the spy stays at 0 through both calls.
    void listBoxInterface()
    {
        Window window({u"Lyon"_s, u"Paris"_s});
        QCOMPARE(window.list->itemCount(), 2);
        QCOMPARE(window.list->itemText(1), u"Paris"_s);
        QCOMPARE(window.list->itemIndex(), -1);
        window.list->selectItem(1);
        QCOMPARE(window.list->itemIndex(), 1);
        QCOMPARE(window.list->selectionModel()->selectedIndexes().size(), 1);
        window.list->selectItem(5); // out of range: nothing changes
        QCOMPARE(window.list->itemIndex(), 1);
        QCOMPARE(window.selected.count(), 0);
    }

    // Clicking the text of row 2 selects it and emits userSelected once. A second click on the
    // same row emits again although the selection does not move. A click away from the check box
    // neither ticks the row nor emits userToggledCheck.
    void mouseSelectsAndSaysSo()
    {
        Window window(numbered(20));
        QTest::mouseClick(window.list->viewport(), Qt::LeftButton, {}, window.centreOf(2));
        QCOMPARE(window.list->itemIndex(), 2);
        QCOMPARE(window.selected.count(), 1);
        // The current entry clicked again is selected again by the user.
        QTest::mouseClick(window.list->viewport(), Qt::LeftButton, {}, window.centreOf(2));
        QCOMPARE(window.selected.count(), 2);
        QCOMPARE(window.toggled.count(), 0);
        QVERIFY(!window.list->listModel()->isChecked(2));
    }

    // Every case starts from row 5 of 50, selected by code, so Down gives 6, Up 4, End 49 and Home
    // 0. Page down is marked -1 because its target depends on how many rows fit in 120 pixels.
    void keysSelectAndSaySo_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::addRow("down") << int(Qt::Key_Down) << 6;
        QTest::addRow("up") << int(Qt::Key_Up) << 4;
        QTest::addRow("end") << int(Qt::Key_End) << 49;
        QTest::addRow("home") << int(Qt::Key_Home) << 0;
        QTest::addRow("page down") << int(Qt::Key_PageDown) << -1; // some row further down
    }

    void keysSelectAndSaySo()
    {
        QFETCH(int, key);
        QFETCH(int, expected);
        Window window(numbered(50));
        window.list->selectItem(5);
        QTest::keyClick(window.list, Qt::Key(key));
        if (expected < 0)
            QVERIFY(window.list->itemIndex() > 6);
        else
            QCOMPARE(window.list->itemIndex(), expected);
        // Exactly one signal is expected: selectItem(5) emitted none, and the one key press emits
        // one.
        QCOMPARE(window.selected.count(), 1);
    }

    // Starting from Nantes at row 3, typing "ly" must land on Lyon at row 2. The count is only
    // bounded below, since each typed letter may move the selection and emit.
    void typeAheadSelectsAndSaysSo()
    {
        Window window({u"Paris"_s, u"lille"_s, u"Lyon"_s, u"Nantes"_s});
        window.list->selectItem(3);
        QTest::keyClicks(window.list, u"ly"_s);
        QCOMPARE(window.list->itemIndex(), 2);
        QVERIFY(window.selected.count() >= 1);
    }

    // Selecting, sorting, replacing and clearing all come from code here, so neither spy may count
    // anything.
    void programChangesSayNothing()
    {
        Window window(numbered(30));
        window.list->selectItem(3);
        window.list->setSorted(true);
        window.list->listModel()->assign(toEntryList(numbered(10)));
        window.list->selectItem(4);
        window.list->listModel()->clear();
        QCOMPARE(window.selected.count(), 0);
        QCOMPARE(window.toggled.count(), 0);
    }

    // After assign replaces the 30 entries, even with equal texts, no row stays selected, so
    // itemIndex is -1. The vertical bar also returns to 0 from wherever selecting row 25 had moved
    // it.
    void assignLeavesNoEntrySelected()
    {
        Window window(numbered(30));
        window.list->selectItem(25);
        window.list->listModel()->assign(toEntryList(numbered(30)));
        QCOMPARE(window.list->itemIndex(), -1);
        QCOMPARE(window.list->verticalScrollBar()->value(), 0);
    }

    // No entry is current until the user or the program makes one current: getting the focus
    // makes none so, and the first arrow key then selects the first entry.
    void focusMakesNoEntryCurrent_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("key");
        QTest::addRow("window opened, Down") << u"opened"_s << int(Qt::Key_Down);
        QTest::addRow("window opened, Up") << u"opened"_s << int(Qt::Key_Up);
        QTest::addRow("Tab back from the edit box") << u"tab"_s << int(Qt::Key_Down);
        QTest::addRow("window activated again") << u"activated"_s << int(Qt::Key_Down);
        QTest::addRow("new entries while focused") << u"assign"_s << int(Qt::Key_Down);
    }
    // how picks the way focus comes back: "opened" keeps the focus the constructor gave, "tab"
    // comes back by Tab from the edit, "activated" gives activation to another window and back,
    // and "assign" replaces the entries while focused. In each case no index may be current, and
    // the first Down or Up selects row 0 with one userSelected.
    void focusMakesNoEntryCurrent()
    {
        QFETCH(QString, how);
        QFETCH(int, key);
        Window window(numbered(5));
        // Focus arrives through queued events after show and activation, so the test waits for it.
        QTRY_COMPARE(QApplication::focusWidget(), window.list);
        if (how == u"tab"_s) {
            window.edit->setFocus(Qt::BacktabFocusReason);
            window.list->setFocus(Qt::TabFocusReason);
        } else if (how == u"activated"_s) {
            QWidget other;
            other.show();
            QApplication::setActiveWindow(&other);
            // Waiting for the list to lose focus first makes the return to this window a real
            // focus change.
            QTRY_VERIFY(!window.list->hasFocus());
            QApplication::setActiveWindow(&window.widget);
        } else if (how == u"assign"_s) {
            window.list->listModel()->assign(toEntryList(numbered(4)));
        }
        QTRY_COMPARE(QApplication::focusWidget(), window.list);
        QVERIFY(!window.list->currentIndex().isValid());
        QCOMPARE(window.list->itemIndex(), -1);

        QTest::keyClick(window.list, Qt::Key(key));
        QCOMPARE(window.list->itemIndex(), 0);
        QCOMPARE(window.selected.count(), 1);
        // Once one is current, it stays so while the focus comes and goes.
        window.edit->setFocus(Qt::TabFocusReason);
        window.list->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(window.list->itemIndex(), 0);
    }

    // The clicks land on the centre of the indicator the style reports for row 3. The first ticks
    // it, emits userToggledCheck and selects the row. The second unticks it. selected reaches 2
    // because each click on the box also counts as a user selection of row 3.
    void clickOnTheCheckBoxToggles()
    {
        Window window(numbered(10));
        const QRect box = window.list->checkBoxRect(3);
        QVERIFY(box.isValid());
        QTest::mouseClick(window.list->viewport(), Qt::LeftButton, {}, box.center());
        QVERIFY(window.list->listModel()->isChecked(3));
        QCOMPARE(window.toggled.count(), 1);
        QCOMPARE(window.list->itemIndex(), 3);
        QTest::mouseClick(window.list->viewport(), Qt::LeftButton, {}, box.center());
        QVERIFY(!window.list->listModel()->isChecked(3));
        QCOMPARE(window.toggled.count(), 2);
        QCOMPARE(window.selected.count(), 2);
        // A right click neither ticks nor selects.
        QTest::mouseClick(window.list->viewport(), Qt::RightButton, {},
                          window.list->checkBoxRect(5).center());
        QVERIFY(!window.list->listModel()->isChecked(5));
        QCOMPARE(window.list->itemIndex(), 3);
        QCOMPARE(window.toggled.count(), 2);
        QCOMPARE(window.selected.count(), 2);
    }

    // Space toggles the selected row's mark on each press and emits userToggledCheck each time.
    // Row 1 stays selected throughout.
    void spaceBarTogglesTheSelectedEntry()
    {
        Window window(numbered(10));
        QTest::keyClick(window.list, Qt::Key_Space); // nothing selected: nothing to tick
        QCOMPARE(window.list->listModel()->checkedCount(), 0);
        QCOMPARE(window.toggled.count(), 0);
        window.list->selectItem(1);
        QTest::keyClick(window.list, Qt::Key_Space);
        QVERIFY(window.list->listModel()->isChecked(1));
        QCOMPARE(window.toggled.count(), 1);
        QTest::keyClick(window.list, Qt::Key_Space);
        QVERIFY(!window.list->listModel()->isChecked(1));
        QCOMPARE(window.toggled.count(), 2);
        QCOMPARE(window.list->itemIndex(), 1);
    }

    // setChecked is a change from code, so the mark appears without userToggledCheck.
    void setCheckedSaysNothing()
    {
        Window window(numbered(3));
        window.list->listModel()->setChecked(0, true);
        QVERIFY(window.list->listModel()->isChecked(0));
        QCOMPARE(window.toggled.count(), 0);
    }

    // Focus is moved to the edit first, which shows that selectItem neither takes focus nor emits.
    // Row 2 is in view and leaves the bar at 0. Row 60 scrolls until its rect lies wholly in the
    // viewport. Row 59 is then in view and leaves the bar where row 60 put it.
    void selectItemScrollsOnlyWhenNeeded()
    {
        Window window(numbered(100));
        window.edit->setFocus();
        QTRY_VERIFY(window.edit->hasFocus());
        QScrollBar *bar = window.list->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        window.list->selectItem(2); // in view
        QCOMPARE(bar->value(), 0);
        window.list->selectItem(60); // below the view
        QVERIFY(bar->value() > 0);
        QVERIFY(window.list->viewport()->rect().contains(
            window.list->visualRect(window.list->listModel()->index(60))));
        const int scrolled = bar->value();
        window.list->selectItem(59); // in view now
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(window.list->itemIndex(), 59);
        QVERIFY(window.edit->hasFocus());
        QCOMPARE(window.selected.count(), 0);
    }

    // Reversed entries run from "entry 099" down to "entry 000", so sorting really moves them. Row
    // 40 holds "entry 059" before sorting and "entry 040" after, but the selection stays at index
    // 40. Once laid out again, the same row number stays first visible and focus stays on the
    // list.
    void sortingKeepsTheSameIndexes()
    {
        QStringList entries = numbered(100);
        std::reverse(entries.begin(), entries.end());
        Window window(entries);
        window.list->selectItem(70);
        window.list->selectItem(40); // scrolls up: row 40 is now the first visible one
        const int top = window.firstVisibleRow();
        QVERIFY(top > 0);
        const QString before = window.list->itemText(40).toString();
        window.list->setSorted(true);
        QVERIFY(window.list->isSorted());
        QCOMPARE(window.list->itemIndex(), 40);
        QVERIFY(window.list->itemText(40).toString() != before);
        QCOMPARE(window.list->itemText(0), u"entry 000"_s);
        QApplication::processEvents(); // the view lays itself out again
        QCOMPARE(window.firstVisibleRow(), top);
        QVERIFY(window.list->hasFocus());
    }

    // One short entry fits, so the maximum starts at 0. Three repeats of a long address push it
    // above 0 and show the bar, and "a@b" alone brings it back to 0. QTRY is used because the rows
    // may be measured after assign returns.
    void longEntryShowsAHorizontalScrollBar()
    {
        Window window({u"short"_s});
        QScrollBar *bar = window.list->horizontalScrollBar();
        QApplication::processEvents();
        QCOMPARE(bar->maximum(), 0);
        // The long entry is not the last: the view measures the last row unless told better.
        window.list->listModel()->assign(toEntryList(
            {u"x"_s, u"a.very.long.address.that.does.not.fit@example.org"_s.repeated(3), u"y"_s}));
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_VERIFY(bar->isVisible()); // a scroll bar shows once the view has measured its rows
        window.list->listModel()->assign(toEntryList({u"a@b"_s}));
        QTRY_COMPARE(bar->maximum(), 0);
    }

    // The scroll bar reaches exactly as far as the widest row, whatever entry it is: narrow
    // letters against wide ones, pairs that kern, characters whose widths do not add up.
    void horizontalScrollBarReachesTheWidestRow_data()
    {
        QTest::addColumn<QStringList>("entries");
        // One line of 45 W comes before eight lines of 100 i, so the line with fewer characters
        // may still be the widest row.
        QStringList wideThenNarrow{QString(45, u'W')};
        for (int i = 0; i < 8; ++i)
            wideThenNarrow.append(QString(100, u'i'));
        QTest::addRow("wide letters, then longer lines of narrow ones") << wideThenNarrow;
        // mid(1) drops the W line and it is appended again, giving the same rows with the wide one
        // last.
        QStringList narrowThenWide(wideThenNarrow.mid(1));
        narrowThenWide.append(QString(45, u'W'));
        QTest::addRow("the wide line last") << narrowThenWide;
        QTest::addRow("pairs that kern")
            << QStringList{u"AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV@To.Ty"_s,
                           u"VWVWVWVWVWVWVWVWVWVWVWVWVWVWVWVWVWVWVW@Yo.Ty"_s, u"moyen.nom@exemple.fr"_s};
        QTest::addRow("tabs in quoted tokens") << QStringList{u"a\tb\t\t\tc@d"_s, u"abcdefghijklmnop@q"_s};
        QTest::addRow("combining marks") << QStringList{u"e\u0301"_s.repeated(40), u"\u00e9"_s.repeated(38)};
        QTest::addRow("CJK beside Latin")
            << QStringList{u"\u6f22\u5b57"_s.repeated(12), u"latin"_s.repeated(9)};
        QTest::addRow("Arabic") << QStringList{u"\u0645\u0631\u062d\u0628\u0627 "_s.repeated(10), u"x"_s};
        QTest::addRow("surrogate pairs") << QStringList{u"\U0001F600"_s.repeated(20), u"abc"_s};
        // The first entry runs 500 characters past kDisplayLimit. The delegate measures what the
        // row displays, which is cut at the limit, not the whole text.
        QTest::addRow("longer than a row shows")
            << QStringList{QString(CheckListModel::kDisplayLimit + 500, u'i'), QString(500, u'W')};
        QTest::addRow("all fit") << QStringList{u"a@b"_s, u""_s, u"c@d"_s};
        QTest::addRow("only empty entries") << QStringList{u""_s, u""_s};
    }
    // The list starts with "x" and then gets the case's entries through assign, so the bar has to
    // follow a change of entries. Its maximum must be exactly widest minus viewport width, floored
    // at 0, and the bar shows only when a row is wider than the viewport. For example, a widest
    // row of 500 in a viewport 180 wide expects 320.
    void horizontalScrollBarReachesTheWidestRow()
    {
        QFETCH(QStringList, entries);
        Window window({u"x"_s});
        window.list->listModel()->assign(toEntryList(entries));
        const int widest = window.list->widestRowMeasuredOneByOne();
        QScrollBar *bar = window.list->horizontalScrollBar();
        QTRY_COMPARE(bar->maximum(), std::max(0, widest - window.list->viewport()->width()));
        QTRY_COMPARE(bar->isVisible(), widest > window.list->viewport()->width());
    }

    // Rows enough to be measured in pieces over the threads, the widest neither the longest nor
    // near the start; then sorted, it keeps its width.
    void widestOfManyRowsIsFound()
    {
        QStringList entries;
        for (int i = 0; i < 70000; ++i)
            entries.append(u"adresse.%1.illimitee@exemple.fr"_s.arg(i, 6, 10, QLatin1Char('0')));
        // Row 43210 has only 24 characters, but they are wide letters.
        entries[43210] = u"WWWWWWWWWWWWWWWW@MMMM.WW"_s;
        Window window({u"x"_s});
        window.list->listModel()->assign(toEntryList(entries));
        const int widest = window.list->widestRowMeasuredOneByOne();
        QScrollBar *bar = window.list->horizontalScrollBar();
        QTRY_COMPARE(bar->maximum(), std::max(0, widest - window.list->viewport()->width()));
        // Sorting moves row 43210 elsewhere, and the maximum must stay exactly the same.
        window.list->setSorted(true);
        QApplication::processEvents();
        QTRY_COMPARE(bar->maximum(), std::max(0, widest - window.list->viewport()->width()));
    }

    // Past the rows it measures one by one, the view bounds the others from above: it may reach
    // further than the widest, never less far.
    void manyRowsThatDoNotAddUpAreNeverClipped()
    {
        QStringList entries;
        for (int i = 0; i < 3000; ++i)
            entries.append(u"a\tb%1"_s.arg(i));
        // Row 2500, late in the list, gets wide letters after its tab. The check is only a lower
        // bound, so the bar may reach past the widest row but must cover it.
        entries[2500] = u"a\tWWWWWW"_s;
        Window window({u"x"_s});
        window.list->listModel()->assign(toEntryList(entries));
        const int widest = window.list->widestRowMeasuredOneByOne();
        QScrollBar *bar = window.list->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() >= widest - window.list->viewport()->width());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and window activation need.
QTEST_MAIN(TestCheckListBox)
#include "tst_checklistbox.moc"
