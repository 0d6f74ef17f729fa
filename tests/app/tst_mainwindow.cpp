// The main window as it opens: its components and their order, layout, fonts, drop target,
// focus, check item and closing.
#include "checklistbox.h"
#include "droptarget.h"
#include "formfixture.h"
#include "framedlabel.h"
#include "panel.h"
#include "popupmenu.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

namespace {

// Whether the picture holds a pixel much darker than the background, as text is.
bool hasDarkPixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                return true;
        }
    }
    return false;
}

} // namespace

// Each test slot runs against a fresh form: init builds and shows it, and cleanup destroys it, so
// no test sees the resizing, toggling or closing left by another.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture> m_fixture;

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<FormFixture>();
        // A test only runs once the form is shown and active; if showActive fails, QVERIFY stops
        // the test before any geometry or focus check reads a window that never came up.
        QVERIFY(m_fixture->showActive());
    }
    void cleanup() { m_fixture.reset(); }

    void componentsInOwnedOrder()
    {
        // Names in the order the form owns its components, so adding, removing or reordering a
        // component on the form means changing this list.
        const QStringList expected = {"StatusBar1",
                                      "JvCheckListBox1",
                                      "Panel1",
                                      "JvLabel1",
                                      "Image1",
                                      "Panel2",
                                      "JvLabel2",
                                      "Edit1",
                                      "JvDragDrop1",
                                      "PopupMenu1",
                                      "Parvane",
                                      "N4",
                                      "Enregistrer1",
                                      "COPY",
                                      "mnu_COPYSEL",
                                      "SORT",
                                      "N5",
                                      "chk_AUTO",
                                      "N3",
                                      "outslectionner1",
                                      "Coller1",
                                      "N1",
                                      "N2",
                                      "Quitter1",
                                      "ImageList1",
                                      "ActionList1",
                                      "FichierFileExit1",
                                      "EditionEditCopy1",
                                      "EditionEditPaste1",
                                      "EditionEditSelectAll1",
                                      "Extract",
                                      "SaveDialog1"};
        // QCOMPARE on QStringList checks both the count and the position of every name, not just
        // that the names are present.
        QCOMPARE(FormFixture::componentNames(&m_fixture->form()), expected);
        QCOMPARE(m_fixture->form().objectName(), QStringLiteral("Form1"));
        // Menu items and actions belong to the form itself, not to the menu or a list.
        for (const char *name : {"Parvane", "Quitter1", "FichierFileExit1", "Extract"})
            QCOMPARE(m_fixture->component<QAction>(name)->parent(), &m_fixture->form());
        QVERIFY(m_fixture->component<CheckListBox>("JvCheckListBox1"));
        QVERIFY(m_fixture->component<PopupMenu>("PopupMenu1"));
        QVERIFY(m_fixture->component<DropTarget>("JvDragDrop1"));
    }

    void layoutAtDesignedSizeAndResized()
    {
        TForm1 &form = m_fixture->form();
        // Designed size: every rectangle below adds up to 600 by 394.
        QCOMPARE(form.size(), QSize(600, 394));
        const auto geometryOf = [this](const char *name) {
            return m_fixture->component<QWidget>(name)->geometry();
        };
        // Worked layout: the top panel takes 25 rows and the status bar the last 19, so Panel1 and
        // the list get 394 - 25 - 19 = 350 rows starting at y 25, the list starts at x 121 with
        // 600 - 121 = 479 columns, and the bar starts at y 394 - 19 = 375.
        QCOMPARE(geometryOf("Panel2"), QRect(0, 0, 600, 25));
        QCOMPARE(geometryOf("JvLabel2"), QRect(1, 1, 120, 23));
        QCOMPARE(geometryOf("Edit1"), QRect(121, 1, 478, 23));
        QCOMPARE(geometryOf("Panel1"), QRect(0, 25, 121, 350));
        // Inside Panel1, the label (rows 1 to 220) and the 128-row image (from 221) stack inside a
        // 1-pixel border: 1 + 220 + 128 + 1 = 350.
        QCOMPARE(geometryOf("JvLabel1"), QRect(1, 1, 119, 220));
        QCOMPARE(geometryOf("Image1"), QRect(1, 221, 119, 128));
        QCOMPARE(geometryOf("JvCheckListBox1"), QRect(121, 25, 479, 350));
        QCOMPARE(geometryOf("StatusBar1"), QRect(0, 375, 600, 19));

        const QList<QLabel *> panels = m_fixture->statusPanels();
        QCOMPARE(panels.size(), 4);
        QCOMPARE(panels[0]->width(), 100);
        QCOMPARE(panels[1]->width(), 20);
        QCOMPARE(panels[2]->width(), 20);
        QVERIFY(panels[3]->width() >= 50);
        // Kept so that after the resize only the last panel is shown to take the extra width.
        const int lastWidth = panels[3]->width();

        form.resize(800, 500);
        // QTRY waits until pending layout events have run; the bar moves to 500 - 19 = 481.
        QTRY_COMPARE(geometryOf("StatusBar1"), QRect(0, 481, 800, 19));
        QCOMPARE(geometryOf("Panel2"), QRect(0, 0, 800, 25));
        QCOMPARE(geometryOf("Panel1"), QRect(0, 25, 121, 456));
        // The list gets all of the extra room: 800 - 121 = 679 wide and 500 - 25 - 19 = 456 high,
        // while Panel1 keeps its width of 121.
        QCOMPARE(geometryOf("JvCheckListBox1"), QRect(121, 25, 679, 456));
        QCOMPARE(geometryOf("Image1").height(), 128);
        QCOMPARE(panels[0]->width(), 100);
        // The 200 extra columns (800 - 600) all go to the last panel; the first panel stays at
        // 100.
        QCOMPARE(panels[3]->width(), lastWidth + 200);
    }

    // Panels of 100, 20 and 20 pixels side by side from the left edge, the last one from 140 to
    // the size grip, at any width of the window.
    void statusPanelsAbutUpToTheSizeGrip()
    {
        TForm1 &form = m_fixture->form();
        const auto *bar = m_fixture->component<QStatusBar>("StatusBar1");
        // The grip is looked up as a child of the bar, and the checks below measure the last panel
        // against its left edge.
        const auto *grip = bar->findChild<QSizeGrip *>();
        QVERIFY(grip && grip->isVisible());
        using Spans = QList<std::pair<int, int>>; // left edge and width of each panel
        const auto panelSpans = [this] {
            Spans spans;
            for (const QLabel *panel : m_fixture->statusPanels())
                spans.append({panel->x(), panel->width()});
            return spans;
        };
        // 777 is an odd width, so the spans cannot line up just because the width divides evenly.
        for (const int width : {600, 777}) {
            form.resize(width, 394);
            QTRY_COMPARE(bar->width(), width);
            // QRect::right() is x + width - 1, so the grip ends on the bar's last pixel column.
            QCOMPARE(grip->geometry().right(), width - 1);
            // Worked spans: 0 + 100 = 100 and 100 + 20 = 120, so the panels have no gaps or
            // overlaps; the last one fills from 140 up to the grip's x.
            QTRY_COMPARE(panelSpans(), Spans({{0, 100}, {100, 20}, {120, 20}, {140, grip->x() - 140}}));
        }
    }

    void captionsFontsAndPictures()
    {
        TForm1 &form = m_fixture->form();
        QCOMPARE(form.font().pixelSize(), 11);
        QCOMPARE(form.font().family(), QStringLiteral("Tahoma")); // asked for; fontconfig may substitute
        QCOMPARE(m_fixture->component<QWidget>("JvCheckListBox1")->font().pixelSize(), 13);
        QVERIFY(!form.windowIcon().isNull());
        // Qt::Window also rules out Qt::Dialog and the other types, not only Qt::Tool.
        QCOMPARE(form.windowType(), Qt::Window); // not Qt::Tool, which has no taskbar entry
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);

        auto *dropLabel = m_fixture->component<FramedLabel>("JvLabel1");
        QCOMPARE(dropLabel->text(), QStringLiteral("Déposer un fichier"));
        QVERIFY(dropLabel->wordWrap());
        QCOMPARE(dropLabel->alignment(), Qt::AlignCenter);
        QCOMPARE(dropLabel->font().pixelSize(), 16);
        auto *searchLabel = m_fixture->component<FramedLabel>("JvLabel2");
        QCOMPARE(searchLabel->text(), QStringLiteral("Chercher :"));
        QCOMPARE(searchLabel->font().pixelSize(), 16);
        QCOMPARE(m_fixture->component<Panel>("Panel1")->caption(), QStringLiteral("Panel1"));
        QCOMPARE(m_fixture->component<Panel>("Panel2")->caption(), QStringLiteral("Panel2"));
        QVERIFY(m_fixture->component<QLineEdit>("Edit1")->text().isEmpty());

        // The image label must hold a 128 by 128 pixmap with alpha, matching the 128 rows Image1
        // takes in the layout.
        const QPixmap icon = m_fixture->component<QLabel>("Image1")->pixmap();
        QCOMPARE(icon.size(), QSize(128, 128));
        QVERIFY(icon.hasAlphaChannel());

        for (QLabel *panel : m_fixture->statusPanels())
            QVERIFY(panel->text().isEmpty());
        QVERIFY(m_fixture->component<QStatusBar>("StatusBar1")->isSizeGripEnabled());
    }

    // The drop panel's own caption shows through the transparent label in front of it.
    void panelCaptionShowsThroughTheDropLabel()
    {
        auto *panel = m_fixture->component<Panel>("Panel1");
        auto *label = m_fixture->component<QWidget>("JvLabel1");
        // The strip is 16 rows high, centred on half the panel's height and inset 10 pixels from
        // each side of the label; with a panel height of 350 it covers rows 167 to 182.
        const QRect middle(label->x() + 10, panel->height() / 2 - 8, label->width() - 20, 16);
        // The strip lies inside the label, so grab() paints the label over the panel there.
        QVERIFY(label->geometry().contains(middle));
        QVERIFY(hasDarkPixel(panel->grab(middle).toImage()));
        panel->setCaption(QString());
        // Once the caption is cleared, the strip has no dark pixel, which shows the dark pixels
        // seen before came from the panel's caption and not from the label's own text.
        QVERIFY(!hasDarkPixel(panel->grab(middle).toImage()));
    }

    void focusInTheListWhenTheWindowOpens()
    {
        // The list holds focus right after showActive, before any test moves it.
        QCOMPARE(QApplication::focusWidget(), m_fixture->component<QWidget>("JvCheckListBox1"));
    }

    void checkItemTogglesOnEachClick()
    {
        auto *item = m_fixture->component<QAction>("chk_AUTO");
        QVERIFY(item->isCheckable());
        // The item starts checked, so the first trigger must clear it and the second must set it
        // again.
        QVERIFY(item->isChecked());
        item->trigger();
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked());
    }

    // Qt hands a drop to the nearest widget that takes drops: for every control that must be
    // the window itself.
    void dropsAnywhereGoToTheWindow_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *name :
             {"JvCheckListBox1", "Panel1", "JvLabel1", "Image1", "Panel2", "JvLabel2", "Edit1", "StatusBar1"})
            QTest::addRow("%s", name) << name;
    }
    void dropsAnywhereGoToTheWindow()
    {
        QFETCH(QString, control);
        TForm1 &form = m_fixture->form();
        auto *widget = form.findChild<QWidget *>(control);
        // childAt returns the deepest widget at the control's centre in form coordinates, which
        // can be an inner child of the control rather than the control itself.
        QWidget *target = form.childAt(widget->mapTo(&form, widget->rect().center()));
        QVERIFY(target);
        // Walks up the parents the way Qt hands on a drop: it stops at the first widget that
        // accepts drops or is a window.
        while (target && !target->acceptDrops() && !target->isWindow())
            target = target->parentWidget();
        QCOMPARE(target, &form);
        QVERIFY(form.acceptDrops());
    }

    void droppedFilesReachTheDropHandler()
    {
        TForm1 &form = m_fixture->form();
        QSignalSpy dropped(m_fixture->component<DropTarget>("JvDragDrop1"), &DropTarget::dropped);
        QMimeData data;
        // A URI list with CRLF line ends and a percent-escaped space, as a file manager would send
        // it.
        data.setData(QStringLiteral("text/uri-list"), "file:///tmp/a%20b.txt\r\nfile:///tmp/c.txt\r\n");
        const QPointF point(300, 200);
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        // The enter event has to be accepted first; Qt delivers no drop to a widget that refused
        // the drag.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(dropped.size(), 1);
        // The signal carries local paths, percent-decoded, in the order they were dropped.
        QCOMPARE(dropped[0][0].toStringList(), QStringList({"/tmp/a b.txt", "/tmp/c.txt"}));
    }

    void exitActionClosesLikeTheCloseButton()
    {
        TForm1 &form = m_fixture->form();
        m_fixture->component<QAction>("FichierFileExit1")->trigger();
        QVERIFY(!form.isVisible());
        // No dialog calls are recorded while closing, so the exit action only hides the window.
        QVERIFY(m_fixture->dialogs().calls().isEmpty());
    }

    // The search handler must see every change the user makes and none the program makes.
    void searchBoxSignalSeesUserChangesOnly()
    {
        auto *edit = m_fixture->component<QLineEdit>("Edit1");
        edit->setFocus();
        QSignalSpy edited(edit, &QLineEdit::textEdited);
        // textEdited fires once per character typed, so "ab" gives two signals.
        QTest::keyClicks(edit, "ab");
        QCOMPARE(edited.size(), 2);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edited.size(), 3);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier); // cut
        QCOMPARE(edited.size(), 4);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); // paste
        QCOMPARE(edited.size(), 5);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier); // undo
        // Trace: "ab", backspace leaves "a", cut leaves "", paste restores "a", and undo returns
        // to "", which is why the last signal carries an empty string.
        QCOMPARE(edited.size(), 6);
        QCOMPARE(edited.last()[0].toString(), QString());
        edit->setText(QStringLiteral("program"));
        // setText does not emit textEdited, so the count stays at 6.
        QCOMPARE(edited.size(), 6);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
