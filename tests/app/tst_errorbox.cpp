// The application title, the error box's text rule and the guard every handler runs in.
#include "applicationtitle.h"
#include "errorbox.h"
#include "exception.h"
#include "fakedialogs.h"
#include "handlerguard.h"

#include <new>
#include <QTest>
#include <QWidget>
#include <stdexcept>

// Checks the rule that turns an executable path into a window title, the rule that ends an error
// box's text, and runGuarded, which catches what a handler throws and shows it in one error box.
class TestErrorBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the name after the last '/' or '\' counts, cut at its first dot, so a dot in a folder
    // name is ignored and "/opt/.parvane" gives an empty title. The first character is kept as it
    // is and the rest is lower-cased, so "PARVANE.EXE" gives "Parvane" and "parvane.old.exe" gives
    // "parvane".
    void titleFromExecutablePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addRow("mixed case") << "Parvane.exe"
                                    << "Parvane";
        QTest::addRow("upper case") << "PARVANE.EXE"
                                    << "Parvane";
        QTest::addRow("cut at the first dot") << "parvane.old.exe"
                                              << "parvane";
        QTest::addRow("two words") << "mon.outil.exe"
                                   << "mon";
        QTest::addRow("no extension") << "Parvane"
                                      << "Parvane";
        QTest::addRow("first character kept") << "/opt/x/parvane"
                                              << "parvane";
        QTest::addRow("dot in a folder name") << "/opt/x.y/PARVANE"
                                              << "Parvane";
        QTest::addRow("Windows folders") << "C:\\Outils.2\\PARVANE.EXE"
                                         << "Parvane";
        QTest::addRow("accented") << "/opt/ÉCRAN.bin"
                                  << "Écran";
        QTest::addRow("hidden file") << "/opt/.parvane"
                                     << "";
    }
    void titleFromExecutablePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(::titleFromExecutablePath(path), title);
    }

    // A dot is added after a letter, digit or '/', and not after '.', a blank, ')', '"' or '-'; an
    // empty message stays empty. The '/' and '-' rows sit on either side of '.' (U+002E) in
    // character order, so they mark the edges of that rule.
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addRow("letter") << "Impossible d'écrire dans /x/PARVANE.INI"
                                << "Impossible d'écrire dans /x/PARVANE.INI.";
        QTest::addRow("digit") << "Erreur 42"
                               << "Erreur 42.";
        QTest::addRow("accented letter") << "Fichier créé"
                                         << "Fichier créé.";
        QTest::addRow("slash, just above the dot") << "a/"
                                                   << "a/.";
        QTest::addRow("dot") << "Fin."
                             << "Fin.";
        QTest::addRow("blank") << "Fin "
                               << "Fin ";
        QTest::addRow("closing parenthesis") << "(fin)"
                                             << "(fin)";
        QTest::addRow("double quote") << "\"fin\""
                                      << "\"fin\"";
        QTest::addRow("hyphen, just below the dot") << "fin-"
                                                    << "fin-";
        QTest::addRow("empty") << ""
                               << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(::errorBoxText(message), shown);
    }

    // The code in the thrown column picks the exception: 0 is the platform one, 2 is
    // std::bad_alloc, and any other value is std::length_error. Each message is shown with the dot
    // rule applied, while bad_alloc shows a fixed French text.
    void guardShowsWhatEscapesAHandler_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("text");
        QTest::addRow("platform exception") << 0 << "Impossible d'ouvrir le fichier.";
        QTest::addRow("standard exception") << 1 << "vector too long.";
        QTest::addRow("out of memory, in French") << 2 << "Mémoire insuffisante.";
    }
    void guardShowsWhatEscapesAHandler()
    {
        QFETCH(int, thrown);
        QFETCH(QString, text);
        FakeDialogs dialogs;
        QWidget form;
        // runGuarded returns false when the handler threw, and it shows the error on the given
        // parent.
        const bool ranToItsEnd = runGuarded(&form, [&] {
            if (thrown == 0)
                throw EFOpenError(QStringLiteral("Impossible d'ouvrir le fichier"));
            if (thrown == 2)
                throw std::bad_alloc();
            throw std::length_error("vector too long");
        });
        QVERIFY(!ranToItsEnd);
        // Each escaped exception gives exactly one box, and it is an error box with the
        // application title as its caption.
        QCOMPARE(dialogs.calls().size(), 1);
        const FakeDialogs::Call box = dialogs.calls().constFirst();
        QCOMPARE(box.kind, FakeDialogs::Kind::Error);
        QCOMPARE(box.parent, &form);
        QCOMPARE(box.caption, applicationTitle());
        QCOMPARE(box.text, text);

        // The program goes on: the next handler runs as usual.
        bool nextRan = false;
        // A handler that ends normally returns true and shows no box, so the count stays at one.
        QVERIFY(runGuarded(&form, [&] { nextRan = true; }));
        QVERIFY(nextRan);
        QCOMPARE(dialogs.calls().size(), 1);
    }

    void applicationTitleComesFromTheRunningExecutable()
    {
        QCOMPARE(applicationTitle(), ::titleFromExecutablePath(QCoreApplication::applicationFilePath()));
        // The title must not be empty, so the test executable's own name must not start with a
        // dot.
        QVERIFY(!applicationTitle().isEmpty());
    }
};

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
