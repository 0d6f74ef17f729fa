// The real dialogs, driven while they are open: boxes show their text as it stands, the plain
// message stands in the middle of the screen, and the save dialog lists no file type and speaks
// French once Qt's French translations are installed.
#include "labeltext.h"
#include "qtdialogs.h"
#include "qttranslations.h"

#include <functional>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Runs `look` on the modal dialog `open` shows, then closes that dialog.
void whileOpen(const std::function<void()> &open, const std::function<void(QDialog &)> &look)
{
    // looked records that look ran. It is checked only after open returns, because the timer fires
    // inside the dialog's own modal event loop.
    bool looked = false;
    QTimer timer;
    // The dialog only exists once open has built it and entered its loop, so it is found by
    // polling every 20 ms.
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // On early ticks the modal widget may be missing or not yet shown. The tick then returns
        // and waits for the next one.
        if (!dialog || !dialog->isVisible())
            return;
        // The timer stops before look runs, so look runs once, on one dialog.
        timer.stop();
        look(*dialog);
        looked = true;
        // Rejecting ends the modal loop so that open can return. If a QVERIFY inside look fails,
        // look returns early and this line still closes the dialog.
        dialog->reject();
    });
    timer.start();
    open();
    QVERIFY2(looked, "no dialog was shown");
}

} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT

private:
    // A single QtDialogs is shared by every test function of this object.
    QtDialogs m_dialogs;

private Q_SLOTS:
    // The French Qt translations are installed once, before any test, so the save dialog's words
    // can be checked in French.
    void initTestCase() { QVERIFY(installFrenchQtTranslations()); }

    // Messages quote entries, paths and settings values: markup in them is shown, not obeyed.
    void boxesShowTheirTextAsItStands_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        const QStringList texts = {
            QStringLiteral("<b>jean@exemple.fr</b>"),
            QStringLiteral("a &lt;b@c&gt;"),
            QStringLiteral("Impossible de créer le fichier \"/tmp/<b>x</b>/ADRESSES.TXT\". Aucun fichier ou "
                           "dossier de ce type"),
        };
        // The three texts crossed with the three box kinds give nine rows, named by kind and
        // index, for example "style error 2".
        for (const char *kind : {"error", "message", "style error"}) {
            for (qsizetype i = 0; i < texts.size(); ++i)
                QTest::addRow("%s %lld", kind, static_cast<long long>(i))
                    << QString::fromLatin1(kind) << texts[i];
        }
    }
    void boxesShowTheirTextAsItStands()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QWidget window;
        window.show();
        whileOpen(
            [&] {
                // showStyleError takes no parent window, unlike the other two.
                if (kind == QLatin1String("error"))
                    m_dialogs.showError(&window, QStringLiteral("Parvane"), text);
                else if (kind == QLatin1String("message"))
                    m_dialogs.showMessage(&window, QStringLiteral("Parvane"), text);
                else
                    m_dialogs.showStyleError(text);
            },
            [&](QDialog &dialog) {
                // The box's text label is found by the object name QMessageBox gives it.
                const auto *label = dialog.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                QVERIFY(label);
                // The label must read back exactly the given text, with tags and entities shown as
                // written.
                QCOMPARE(shownText(*label), text);
            });
    }

    // Wherever the window stands, the message's frame is centred on the screen the window is on.
    void messageCentredOnTheScreen_data()
    {
        QTest::addColumn<QRect>("windowGeometry");
        QTest::addRow("top left") << QRect(10, 20, 300, 200);
        QTest::addRow("bottom right") << QRect(450, 500, 300, 250);
    }
    void messageCentredOnTheScreen()
    {
        QFETCH(QRect, windowGeometry);
        QWidget window;
        window.setGeometry(windowGeometry);
        window.show();
        // The test waits until the window is exposed, so that window.screen() reports the screen
        // the window was placed on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        whileOpen(
            [&] { m_dialogs.showMessage(&window, QStringLiteral("Parvane"), QStringLiteral("3 adresses")); },
            [&](QDialog &box) {
                QCOMPARE(box.parentWidget(), &window); // still modal to it
                // The frame geometry is compared, so the title bar counts. One pixel of slack
                // allows for the rounding of an odd size: a frame 301 pixels wide has no exact
                // centre.
                const QPoint offset = box.frameGeometry().center() - screen.center();
                QVERIFY2(
                    offset.manhattanLength() <= 1,
                    qPrintable(QStringLiteral("frame centre off by %1,%2").arg(offset.x()).arg(offset.y())));
            });
    }

    void saveDialogListsNoFileTypeAndSpeaksFrench()
    {
        QWidget window;
        window.show();
        whileOpen(
            [&] {
                // The helper rejects the dialog, so askSaveFileName must return nullopt. The
                // default extension is passed, yet no filter may appear for it.
                QCOMPARE(m_dialogs.askSaveFileName(&window,
                                                   QStringLiteral("Enregistrer la liste des Adresses"),
                                                   QStringLiteral("ADRESSES"), QStringLiteral("TXT")),
                         std::nullopt);
            },
            [&](QDialog &dialog) {
                auto *fileDialog = qobject_cast<QFileDialog *>(&dialog);
                QVERIFY(fileDialog);
                QCOMPARE(fileDialog->windowTitle(), QStringLiteral("Enregistrer la liste des Adresses"));
                // There must be no name filters and an empty file-type box, although the "TXT"
                // extension was given.
                QCOMPARE(fileDialog->nameFilters(), QStringList());
                const auto *fileTypes = fileDialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
                QVERIFY(fileTypes);
                QCOMPARE(fileTypes->count(), 0);
                // Qt's own dialog, whose words are the translations' rather than a desktop's.
                QVERIFY(fileDialog->testOption(QFileDialog::DontUseNativeDialog));
                // A missing label yields an empty string, so the comparison fails with a readable
                // value instead of dereferencing null.
                const auto labelText = [&](const char *name) {
                    const auto *label = fileDialog->findChild<QLabel *>(QLatin1String(name));
                    return label ? label->text() : QString();
                };
                QCOMPARE(labelText("lookInLabel"), QStringLiteral("Voir dans :"));
                QCOMPARE(labelText("fileNameLabel"), QStringLiteral("&Nom de fichier :"));
                QCOMPARE(labelText("fileTypeLabel"), QStringLiteral("Fichiers de type :"));
                const auto *buttons = fileDialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                QVERIFY(buttons);
                QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("&Enregistrer"));
                QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
            });
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
