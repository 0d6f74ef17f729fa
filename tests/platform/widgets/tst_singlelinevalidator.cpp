// A line edit kept to one line: what comes in keeps only the part before its first line break,
// whichever way it comes in, and the text around it stays.
#include "lineeditmenu.h"
#include "singlelinevalidator.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestSingleLineValidator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pastedTextKeepsItsFirstLine_data()
    {
        QTest::addColumn<QString>("how");
        // For example, "ab|cd" means the text "abcd" with the caret between b and c.
        QTest::addColumn<QString>("before"); // the box's text, "|" standing for the caret
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::addRow("CR LF") << "Ctrl+V"
                               << "|"
                               << "y@b.fr\r\nz@c.fr"
                               << "y@b.fr|";
        QTest::addRow("LF") << "Ctrl+V"
                            << "|"
                            << "y@b.fr\nz@c.fr"
                            << "y@b.fr|";
        QTest::addRow("CR") << "Ctrl+V"
                            << "|"
                            << "y@b.fr\rz@c.fr\r"
                            << "y@b.fr|";
        // When the text starts with a line break, nothing is inserted and the caret stays where it
        // was.
        QTest::addRow("line break first") << "Ctrl+V"
                                          << "ab|"
                                          << "\r\nz@c.fr"
                                          << "ab|";
        QTest::addRow("into the middle") << "Ctrl+V"
                                         << "ab|cd"
                                         << "XY\r\nZ"
                                         << "abXY|cd";
        QTest::addRow("no line break") << "Ctrl+V"
                                       << "ab|cd"
                                       << "XY Z"
                                       << "abXY Z|cd";
        // The rows below cover the other ways in: Shift+Insert, paste(), the edit's own context
        // menu, and insert() called directly.
        QTest::addRow("Shift+Insert") << "Shift+Insert"
                                      << "a|"
                                      << "b\nc"
                                      << "ab|";
        QTest::addRow("paste()") << "paste()"
                                 << "|x"
                                 << "y@b.fr\r\nz@c.fr"
                                 << "y@b.fr|x";
        QTest::addRow("context menu") << "menu"
                                      << "|"
                                      << "y@b.fr\r\nz@c.fr"
                                      << "y@b.fr|";
        QTest::addRow("insert(), as a drop and a middle click do") << "insert()"
                                                                   << "a|b"
                                                                   << "1\n2"
                                                                   << "a1|b";
    }
    void pastedTextKeepsItsFirstLine()
    {
        QFETCH(QString, how);
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        QLineEdit edit;
        // The edit owns the validator, so both are destroyed together.
        edit.setValidator(new SingleLineValidator(&edit));
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        // The "|" marker is removed to get the text, and its index becomes the caret position.
        // "ab|cd" gives the text "abcd" with the caret at 2.
        edit.setText(QString(before).remove(QLatin1Char('|')));
        edit.setCursorPosition(int(before.indexOf(QLatin1Char('|'))));
        // The spy starts after setText, so only the paste's edit is counted.
        QSignalSpy edited(&edit, &QLineEdit::textEdited);
        // Every way that pastes reads this multi-line text from the clipboard.
        QGuiApplication::clipboard()->setText(pasted);

        if (how == QLatin1String("Ctrl+V")) {
            QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        } else if (how == QLatin1String("Shift+Insert")) {
            QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == QLatin1String("paste()")) {
            edit.paste();
        } else if (how == QLatin1String("menu")) {
            // The paste goes through the edit's own menu, and the helper must report that it was
            // done.
            QVERIFY(pasteFromOwnMenu(edit));
        } else {
            // insert() does not read the clipboard, so the same text is passed in directly.
            edit.insert(pasted);
        }

        QCOMPARE(edit.text(), QString(after).remove(QLatin1Char('|')));
        // The caret must end just after the part that was kept. For example, "ab|cd" with
        // "XY\r\nZ" pasted gives the caret at 4.
        QCOMPARE(edit.cursorPosition(), after.indexOf(QLatin1Char('|')));
        // The search hears of the change once, with the text as it stays.
        QCOMPARE(edited.size(), 1);
        // The text in the signal must equal the text that stays in the box.
        QCOMPARE(edited[0][0].toString(), edit.text());
        // The trimmed text must also satisfy the validator itself.
        QVERIFY(edit.hasAcceptableInput());
    }

    void typingAndEditingAreUntouched()
    {
        QLineEdit edit;
        edit.setValidator(new SingleLineValidator(&edit));
        edit.show();
        edit.setFocus();
        // Typing each character and then a backspace must act as with no validator.
        QTest::keyClicks(&edit, QStringLiteral("jean@exemple.fr"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("jean@exemple.f"));
        // Ctrl+Z must bring back the deleted character, so the edit's undo history still works
        // with the validator in place.
        QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("jean@exemple.fr"));
    }
};

QTEST_MAIN(TestSingleLineValidator)
#include "tst_singlelinevalidator.moc"
