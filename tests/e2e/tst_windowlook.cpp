// What the built program's window shows in a real X server under a window manager: the fonts its
// controls are drawn with, Qt's own words in French, a save dialog without file types, the copy
// confirmation centred on the screen, box texts shown as they stand, and the horizontal scroll bar
// of a list whose widest entry is not among its longest.
#include "programcopy.h"
#include "textfixtures.h"
#include "xsession.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The family that stands in for Tahoma under this configuration.
const QString kFontConfig = QStringLiteral(PARVANE_TEST_DATA "/e2e/fonts-without-tahoma.conf");
const QString kTahomaStandIn = QStringLiteral("DejaVu Serif");

// The last window of that class the program showed, waiting for it to come.
std::optional<QJsonObject> waitForShown(const ProgramCopy &program, const QString &className, qsizetype after)
{
    std::optional<QJsonObject> found;
    (void)XSession::pollUntil([&] {
        const QList<QJsonObject> shown = program.shownWindows();
        for (qsizetype i = shown.size() - 1; i >= after; --i) {
            if (shown[i].value(QStringLiteral("class")).toString() == className) {
                found = shown[i];
                return true;
            }
        }
        return false;
    });
    return found;
}

QList<QJsonObject> widgetsOf(const QJsonObject &window)
{
    QList<QJsonObject> widgets;
    for (const QJsonValue &widget : window.value(QStringLiteral("widgets")).toArray())
        widgets.append(widget.toObject());
    return widgets;
}

QStringList stringsOf(const QJsonValue &array)
{
    QStringList strings;
    for (const QJsonValue &value : array.toArray())
        strings.append(value.toString());
    return strings;
}

// A menu item's caption without the shortcut Qt writes after a tab.
QStringList captions(const QJsonObject &menu)
{
    QStringList texts;
    for (const QString &text : stringsOf(menu.value(QStringLiteral("items"))))
        texts.append(text.section(QLatin1Char('\t'), 0, 0));
    return texts;
}

} // namespace

class TestWindowLook : public QObject
{
    Q_OBJECT

private:
    XSession m_session;

    [[nodiscard]] std::optional<QSize> screenSize() const
    {
        const auto output = m_session.tool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
        const QList<QByteArray> numbers = output.value_or(QByteArray()).trimmed().split(' ');
        if (numbers.size() != 2)
            return std::nullopt;
        return QSize(numbers[0].toInt(), numbers[1].toInt());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_session.start(XSession::WindowManager::Openbox), qPrintable(m_session.error()));
    }

    // The form's Tahoma 11 px reaches every control the form gives no font of its own, nested ones
    // included; the list has 13 px and the two framed labels 16 px. Without Tahoma, the system's
    // stand-in for it shows.
    void controlsDrawnInTheFormsFont()
    {
        ProgramCopy program(m_session);
        QVERIFY(program.isValid());
        program.setEnvironmentVariable(QStringLiteral("FONTCONFIG_FILE"), kFontConfig);
        const auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());
        const auto form = waitForShown(program, QStringLiteral("TForm1"), 0);
        QVERIFY(form);

        QMap<QString, int> expected = {{"Panel1", 11},    {"Panel2", 11},   {"Edit1", 11},
                                       {"JvLabel1", 16},  {"JvLabel2", 16}, {"JvCheckListBox1", 13},
                                       {"StatusBar1", 11}};
        int statusPanels = 0;
        for (const QJsonObject &widget : widgetsOf(*form)) {
            const QString name = widget.value(QStringLiteral("name")).toString();
            const bool statusPanel =
                widget.value(QStringLiteral("parent")).toString() == QLatin1String("StatusBar1") &&
                widget.value(QStringLiteral("class")).toString() == QLatin1String("QLabel");
            if (!expected.contains(name) && !statusPanel)
                continue;
            const QString what = statusPanel ? QStringLiteral("status panel %1").arg(statusPanels++) : name;
            QCOMPARE(QStringLiteral("%1: %2 %3 px")
                         .arg(what, widget.value(QStringLiteral("family")).toString())
                         .arg(widget.value(QStringLiteral("pixelSize")).toInt()),
                     QStringLiteral("%1: %2 %3 px")
                         .arg(what, kTahomaStandIn)
                         .arg(statusPanel ? 11 : expected[name]));
            expected.remove(name);
        }
        QCOMPARE(statusPanels, 4);
        QVERIFY2(expected.isEmpty(), qPrintable(QStringList(expected.keys()).join(QLatin1Char(' '))));
    }

    // The search box's own context menu, and the save dialog opened from the list's menu.
    void qtsOwnWordsAreFrench()
    {
        ProgramCopy program(m_session);
        QVERIFY(program.isValid());
        const auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());
        const auto area = m_session.geometry(window->id);
        QVERIFY(area);

        qsizetype shown = program.shownWindows().size();
        QVERIFY(m_session.focus(window->id));
        QVERIFY(m_session.click(window->id, QPoint(121 + (area->width() - 121) / 2, 12), 3));
        const auto editMenu = waitForShown(program, QStringLiteral("QMenu"), shown);
        QVERIFY(editMenu);
        QVERIFY2(program.waitForMenu(), program.describeWindows());
        QCOMPARE(captions(*editMenu), QStringList({"&Annuler", "&Rétablir", "", "Co&uper", "Cop&ier",
                                                   "Co&ller", "Supprimer", "", "Tout sélectionner"}));
        QVERIFY(m_session.key(QStringLiteral("Escape")));
        QVERIFY(XSession::pollUntil([&] { return program.windows().size() == 1; }));

        // The list's menu: its third item, after "Extraire" and a separator, saves.
        shown = program.shownWindows().size();
        QVERIFY(m_session.click(window->id, QPoint(121 + (area->width() - 121) / 2, area->height() / 2), 3));
        QVERIFY(waitForShown(program, QStringLiteral("PopupMenu"), shown));
        QVERIFY2(program.waitForMenu(), program.describeWindows());
        shown = program.shownWindows().size();
        QVERIFY(m_session.key(QStringLiteral("Down Down Return")));
        const auto dialog = waitForShown(program, QStringLiteral("QFileDialog"), shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->value(QStringLiteral("title")).toString(),
                 QStringLiteral("Enregistrer la liste des Adresses"));
        QMap<QString, QString> labels;
        QStringList buttons;
        std::optional<QStringList> fileTypes;
        for (const QJsonObject &widget : widgetsOf(*dialog)) {
            const QString className = widget.value(QStringLiteral("class")).toString();
            const QString name = widget.value(QStringLiteral("name")).toString();
            if (className == QLatin1String("QLabel"))
                labels.insert(name, widget.value(QStringLiteral("text")).toString());
            else if (className == QLatin1String("QPushButton"))
                buttons.append(widget.value(QStringLiteral("text")).toString());
            else if (name == QLatin1String("fileTypeCombo"))
                fileTypes = stringsOf(widget.value(QStringLiteral("items")));
        }
        QCOMPARE(labels.value(QStringLiteral("lookInLabel")), QStringLiteral("Voir dans :"));
        QCOMPARE(labels.value(QStringLiteral("fileNameLabel")), QStringLiteral("&Nom de fichier :"));
        QCOMPARE(labels.value(QStringLiteral("fileTypeLabel")), QStringLiteral("Fichiers de type :"));
        QVERIFY2(buttons.contains(QStringLiteral("&Enregistrer")) &&
                     buttons.contains(QStringLiteral("Annuler")),
                 qPrintable(buttons.join(QLatin1Char(' '))));
        // No file type is listed.
        QCOMPARE(fileTypes, std::optional<QStringList>(QStringList()));
        // Escape cancels: nothing is saved.
        const auto dialogWindow = program.waitForBox();
        QVERIFY2(dialogWindow, program.describeWindows());
        QVERIFY(program.pressIn(*dialogWindow, QStringLiteral("Escape")));
        QVERIFY(program.waitForMainWindow());
        QVERIFY(XSession::pollUntil([&] { return program.windows().size() == 1; }));
        QCOMPARE(QDir(program.folder()).entryList(QDir::Files), QStringList({QStringLiteral("Parvane")}));
    }

    // The copy confirmation stands in the middle of the screen, its frame included, wherever the
    // window is. Before a box is shown its frame can only be guessed from the window's: the window
    // manager frames a box that cannot be resized with a thinner bottom edge, and the box may stand
    // off by half the difference.
    void copyConfirmationCentredOnTheScreen()
    {
        ProgramCopy program(m_session);
        QVERIFY(program.isValid());
        writeBytes(program.settingsPath(), "[Parvane]\nForm1=20:30:400:300\n");
        const auto window = program.startMainWindow();
        QVERIFY2(window, program.describeWindows());
        const auto windowFrame = m_session.waitForFrame(window->id);
        QVERIFY(windowFrame);
        const auto box = program.pressForBox(*window, QStringLiteral("ctrl+shift+c"));
        QVERIFY2(box, program.describeWindows());
        const auto frame = m_session.waitForFrame(box->id);
        QVERIFY(frame);
        const auto inner = m_session.geometry(box->id);
        QVERIFY(inner);
        const auto screen = screenSize();
        QVERIFY(screen);
        const QRect outer = inner->marginsAdded(*frame);
        const QPoint offset = outer.center() - QRect(QPoint(0, 0), *screen).center();
        const int slackX =
            1 + std::abs(windowFrame->left() + windowFrame->right() - frame->left() - frame->right()) / 2;
        const int slackY =
            1 + std::abs(windowFrame->top() + windowFrame->bottom() - frame->top() - frame->bottom()) / 2;
        QVERIFY2(std::abs(offset.x()) <= slackX && std::abs(offset.y()) <= slackY,
                 qPrintable(QStringLiteral("box frame %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(outer.x())
                                .arg(outer.y())
                                .arg(outer.width())
                                .arg(outer.height())
                                .arg(screen->width())
                                .arg(screen->height())));
        QVERIFY(program.closeBox(*box));
    }

    // A damaged stored geometry's error box quotes the stored text as it stands, markup and all.
    void boxTextShownAsItStands_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addRow("tags") << QByteArray("<b>1</b>");
        QTest::addRow("entity") << QByteArray("1&lt;2");
    }
    void boxTextShownAsItStands()
    {
        QFETCH(QByteArray, stored);
        ProgramCopy program(m_session);
        QVERIFY(program.isValid());
        writeBytes(program.settingsPath(), "[Parvane]\nForm1=" + stored + ":10:600:400\n");
        QVERIFY(program.start());
        const auto error = program.waitForBox();
        QVERIFY2(error, program.describeWindows());
        QCOMPARE(
            program.boxes().value(0).text,
            QStringLiteral("''%1'' n'est pas une valeur entière valide.").arg(QString::fromUtf8(stored)));
        QVERIFY(program.closeBox(*error));
    }

    // An entry of wide letters, first in the list, gets the horizontal scroll bar even where longer
    // entries of narrow letters come after it and fit: every entry counts, not only the longest.
    // In the window's first size (600 px wide), 45 "W" do not fit and 100 "i" do.
    void wideEntryShowsTheHorizontalScrollBar()
    {
        ProgramCopy program(m_session);
        QVERIFY(program.isValid());
        writeBytes(program.settingsPath(), "[CASES_A_COCHER]\nchk_AUTO=0\n");
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("larges.txt"));
        QByteArray text = QByteArray(45, 'W') + "\r\n";
        for (int i = 0; i < 8; ++i)
            text += QByteArray(100, 'i') + "\r\n";
        writeBytes(path, text);
        const auto window = program.startMainWindow({path});
        QVERIFY2(window, program.describeWindows());
        const auto horizontalShown = [&] {
            bool shown = false;
            for (const QJsonObject &record : program.shownWindows()) {
                if (record.value(QStringLiteral("scrollBar")).toString() == QLatin1String("horizontal") &&
                    record.value(QStringLiteral("list")).toString() == QLatin1String("JvCheckListBox1"))
                    shown = record.value(QStringLiteral("shown")).toBool();
            }
            return shown;
        };
        QVERIFY(XSession::pollUntil(horizontalShown));
    }
};

QTEST_GUILESS_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
