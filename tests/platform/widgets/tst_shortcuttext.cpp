// Shortcut texts in French order, and the menu that shows them.
#include "popupmenu.h"
#include "shortcuttext.h"

#include <QAction>
#include <QKeySequence>
#include <QStyleOptionMenuItem>
#include <QTest>

class TestShortcutText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frenchOrder_data()
    {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<QString>("text");
        QTest::addRow("function key") << QKeySequence(Qt::Key_F5) << "F5";
        QTest::addRow("Ctrl") << QKeySequence(Qt::CTRL | Qt::Key_T) << "Ctrl+T";
        // Shift is written "Maj" and comes before Ctrl, whatever order the modifiers were combined
        // in. Alt always comes last.
        QTest::addRow("Shift first") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C) << "Maj+Ctrl+C";
        QTest::addRow("Alt last") << QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_C) << "Ctrl+Alt+C";
        QTest::addRow("all three") << QKeySequence(Qt::ALT | Qt::SHIFT | Qt::CTRL | Qt::Key_X)
                                   << "Maj+Ctrl+Alt+X";
        QTest::addRow("Shift alone") << QKeySequence(Qt::SHIFT | Qt::Key_F5) << "Maj+F5";
        // An empty sequence gives an empty string.
        QTest::addRow("empty") << QKeySequence() << "";
    }
    void frenchOrder()
    {
        QFETCH(QKeySequence, sequence);
        QFETCH(QString, text);
        QCOMPARE(shortcutText(sequence), text);
    }

    // A caption that holds a tab of its own gets no shortcut from QMenu; that text must stay.
    void menuLeavesACaptionWithItsOwnTabAlone()
    {
        // Probe subclasses PopupMenu only to reach the protected initStyleOption, which fills in
        // the text the menu would draw for an action.
        class Probe : public PopupMenu
        {
        public:
            QString shown(QAction *action)
            {
                QStyleOptionMenuItem option;
                initStyleOption(&option, action);
                return option.text;
            }
        } menu;
        // This caption already contains a tab, so the shortcut must not be appended to it.
        QAction own(QStringLiteral("Copier\tà part"));
        own.setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
        // The shortcut is made visible in context menus, so without the tab the menu would show
        // it.
        own.setShortcutVisibleInContextMenu(true);
        QAction plain(QStringLiteral("Copier"));
        plain.setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
        plain.setShortcutVisibleInContextMenu(true);
        menu.addAction(&own);
        menu.addAction(&plain);
        QCOMPARE(menu.shown(&own), QStringLiteral("Copier\tà part"));
        // The plain caption gets a tab followed by the shortcut in French order.
        QCOMPARE(menu.shown(&plain), QStringLiteral("Copier\tMaj+Ctrl+C"));
    }
};

QTEST_MAIN(TestShortcutText)
#include "tst_shortcuttext.moc"
