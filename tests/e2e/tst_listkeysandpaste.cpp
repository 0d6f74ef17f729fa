// The check list and the search box of the built program in a real X server under a window
// manager: no entry is current until the user makes one so (the first Down selects entry 0), and
// text pasted into the search box, however it comes in, keeps only its first line.
#include "programcopy.h"
#include "textfixtures.h"
#include "xsession.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList kAddresses = {QStringLiteral("x@a.fr"), QStringLiteral("y@b.fr"), QStringLiteral("z@c.fr")};

} // namespace

class TestListKeysAndPaste : public QObject
{
    Q_OBJECT

private:
    XSession m_session;
    QTemporaryDir m_files;

    // A file of the three addresses, one a line, and settings that keep "Extraction automatique"
    // as asked.
    [[nodiscard]] QString addressFile() const { return m_files.filePath(QStringLiteral("adresses.txt")); }
    static void setAutomatic(const ProgramCopy &program, bool on)
    {
        writeBytes(program.settingsPath(),
                   on ? "[CASES_A_COCHER]\nchk_AUTO=1\n" : "[CASES_A_COCHER]\nchk_AUTO=0\n");
    }

    // Keys in the list end with the space bar and the copy of the ticked entries: the clipboard
    // then holds the entry the keys left selected (nothing when none is), and the box says how many.
    void verifyTicked(const ProgramCopy &program, const XSession::Window &window, const QString &keys,
                      const QByteArray &expected) const
    {
        const qsizetype shownBefore = program.boxes().size();
        const auto box = program.pressForBox(window, keys + QStringLiteral(" space ctrl+alt+c"));
        QVERIFY2(box, program.describeWindows());
        const auto clipboard = m_session.clipboard();
        QCOMPARE(clipboard.value_or(QByteArray()), expected);
        QCOMPARE(program.boxes().mid(shownBefore).value(0).text,
                 ProgramCopy::copiedText(expected.isEmpty() ? 0 : 1));
        QVERIFY(program.closeBox(*box));
    }

    // Puts the focus in the search box with a click right of its label.
    [[nodiscard]] bool clickSearchBox(const XSession::Window &window, int button = 1) const
    {
        const auto area = m_session.geometry(window.id);
        return area && m_session.focus(window.id) &&
               m_session.click(window.id, QPoint(121 + (area->width() - 121) / 2, 12), button);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_session.start(XSession::WindowManager::Openbox), qPrintable(m_session.error()));
        QVERIFY(m_files.isValid());
        writeBytes(addressFile(), kAddresses.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }

    // The window opens with the focus in the list and, after the load, no entry current: the
    // first Down selects entry 0, also once the focus has left the list and come back.
    void firstDownSelectsTheFirstEntry_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("keys");
        QTest::addRow("start load, extracted") << true << QStringLiteral("Down");
        QTest::addRow("start load, not extracted") << false << QStringLiteral("Down");
        QTest::addRow("Extraire with the focus in the list") << false << QStringLiteral("F5 Down");
        QTest::addRow("focus to the search box and back") << true << QStringLiteral("Tab Tab Down");
    }
    void firstDownSelectsTheFirstEntry()
    {
        QFETCH(bool, automatic);
        QFETCH(QString, keys);
        ProgramCopy program(m_session);
        QVERIFY(program.isValid());
        setAutomatic(program, automatic);
        const auto window = program.startMainWindow({addressFile()});
        QVERIFY2(window, program.describeWindows());
        verifyTicked(program, *window, keys, "x@a.fr");
    }

    // Two copied addresses, one a line: the search box takes the first, and the search finds it.
    // Tab then goes on to the list, whose current entry the search chose.
    void pasteKeepsTheFirstLine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("copied");
        QTest::addRow("Ctrl+V, CR LF") << QStringLiteral("ctrl+v") << QByteArray("y@b.fr\r\nz@c.fr");
        QTest::addRow("Shift+Insert, LF") << QStringLiteral("shift+Insert") << QByteArray("y@b.fr\nz@c.fr");
        QTest::addRow("Ctrl+V, CR") << QStringLiteral("ctrl+v") << QByteArray("y@b.fr\rz@c.fr\r");
        QTest::addRow("context menu Coller") << QStringLiteral("menu") << QByteArray("y@b.fr\r\nz@c.fr");
        QTest::addRow("middle click, primary selection")
            << QStringLiteral("middle") << QByteArray("y@b.fr\r\nz@c.fr\r\n");
    }
    void pasteKeepsTheFirstLine()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, copied);
        ProgramCopy program(m_session);
        QVERIFY(program.isValid());
        setAutomatic(program, true);
        const auto window = program.startMainWindow({addressFile()});
        QVERIFY2(window, program.describeWindows());

        const bool middle = how == QLatin1String("middle");
        QVERIFY(m_session.offerSelection(middle ? QStringLiteral("primary") : QStringLiteral("clipboard"),
                                         copied));
        QVERIFY(clickSearchBox(*window));
        if (middle) {
            QVERIFY(clickSearchBox(*window, 2));
        } else if (how == QLatin1String("menu")) {
            // The line edit's own menu, in French: "Co&ller" is its item for L.
            QVERIFY(clickSearchBox(*window, 3));
            QVERIFY2(program.waitForMenu(), program.describeWindows());
            QVERIFY(m_session.key(QStringLiteral("l")));
        } else {
            QVERIFY(m_session.key(how));
        }
        verifyTicked(program, *window, QStringLiteral("Tab"), "y@b.fr");
    }
};

QTEST_GUILESS_MAIN(TestListKeysAndPaste)
#include "tst_listkeysandpaste.moc"
