// The style manager: look-up by name with letter case ignored, and the error for a missing style.
#include "fakedialogs.h"
#include "styles.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStyles : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole test case. It holds two .qss sheets and a .txt file with the
    // same base name as one of them, so only the ".qss" file's text can match the expected sheet.
    QTemporaryDir m_folder;

    // QVERIFY and QCOMPARE in this void helper return only from the helper, so initTestCase
    // carries on, but the failure is still recorded.
    void writeSheet(const QString &fileName, const QByteArray &text)
    {
        QFile file(m_folder.filePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        writeSheet(QStringLiteral("Metropolis UI Blue.qss"), "QLineEdit { color: blue; }");
        writeSheet(QStringLiteral("Autre.qss"), "QLineEdit { color: red; }");
        writeSheet(QStringLiteral("Metropolis UI Blue.txt"), "not a style");
    }
    // Runs after every test function and every data row, clearing the application sheet so no
    // sheet carries over into the next row.
    void cleanup() { qApp->setStyleSheet(QString()); }

    void foundWithLetterCaseIgnored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("as written") << "Metropolis UI Blue";
        QTest::addRow("lower case") << "metropolis ui blue";
        QTest::addRow("upper case") << "METROPOLIS UI BLUE";
    }
    void foundWithLetterCaseIgnored()
    {
        QFETCH(QString, name);
        // Built before Styles, so it is the installed Dialogs while trySetStyle runs; an empty
        // call list shows that no error was raised.
        FakeDialogs dialogs;
        QVERIFY(Styles(m_folder.path()).trySetStyle(name));
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QLineEdit { color: blue; }"));
        QVERIFY(dialogs.calls().isEmpty());
    }

    void missingStyleShowsTheErrorOnceAndKeepsTheLook_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // An empty folder column selects m_folder, where "Metropolis UI" is only the start of an
        // existing style's name, so such a partial name must not match.
        QTest::addRow("no such style") << ""
                                       << "Metropolis UI";
        QTest::addRow("no styles at all") << "empty"
                                          << "Metropolis UI Blue";
    }
    void missingStyleShowsTheErrorOnceAndKeepsTheLook()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        // Created in every row, even when it is not used, so that it lives through the trySetStyle
        // call.
        QTemporaryDir empty;
        const QString where = folder.isEmpty() ? m_folder.path() : empty.path();
        // A known sheet is set first so the last check can show that a failed look-up leaves it in
        // place.
        qApp->setStyleSheet(QStringLiteral("QLabel { color: green; }"));
        FakeDialogs dialogs;
        QVERIFY(!Styles(where).trySetStyle(name));
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls()[0].kind, FakeDialogs::Kind::StyleError);
        // The text carries the name exactly as it was asked for, e.g. "Style 'Metropolis UI' non
        // trouvé".
        QCOMPARE(dialogs.calls()[0].text, QStringLiteral("Style '%1' non trouvé").arg(name));
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { color: green; }"));
    }
};

QTEST_MAIN(TestStyles)
#include "tst_styles.moc"
