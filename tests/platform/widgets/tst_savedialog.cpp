// The save dialog component runs Dialogs' save dialog with its settings.
#include "fakedialogs.h"
#include "savedialog.h"

#include <QTest>
#include <QWidget>

// SaveDialog is expected to call the FakeDialogs made in the test. That fake gives no file name
// until one is set.
class TestSaveDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void confirmedAndCancelled()
    {
        FakeDialogs dialogs;
        QWidget window;
        SaveDialog dialog;
        QVERIFY(dialog.title().isEmpty() && dialog.fileName().isEmpty() && dialog.defaultExt().isEmpty());
        dialog.setTitle(QStringLiteral("Enregistrer la liste des Adresses"));
        dialog.setFileName(QStringLiteral("ADRESSES"));
        dialog.setDefaultExt(QStringLiteral("TXT"));

        // With no answer set, execute returns false and fileName keeps the proposed name.
        QVERIFY(!dialog.execute(&window));
        QCOMPARE(dialog.fileName(), QStringLiteral("ADRESSES"));

        dialogs.setSaveFileName(QStringLiteral("/tmp/liste.TXT"));
        // Once a name is chosen, execute returns true and fileName holds the full chosen path in
        // place of the proposed one.
        QVERIFY(dialog.execute(&window));
        QCOMPARE(dialog.fileName(), QStringLiteral("/tmp/liste.TXT"));

        const QList<FakeDialogs::Call> asked = dialogs.calls(FakeDialogs::Kind::SaveFileName);
        // Both runs are recorded. The first is checked for the parent, caption, proposed name and
        // extension it passed on.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].parent, &window);
        QCOMPARE(asked[0].caption, QStringLiteral("Enregistrer la liste des Adresses"));
        QCOMPARE(asked[0].proposedName, QStringLiteral("ADRESSES"));
        QCOMPARE(asked[0].defaultExtension, QStringLiteral("TXT"));
    }
};

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
