// A menu item bound to an action follows it and runs it, and never runs a disabled one.
#include "actionlink.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

class TestActionLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Linking must copy the action's text, icon, tool tip, status tip and shortcut onto the item,
    // then keep following later changes to text, enabled state and shortcut. The icon is compared
    // by cacheKey, which matches only when both icons share the same data.
    void itemShowsWhatTheActionCarries()
    {
        QAction action(QStringLiteral("C&opier"));
        action.setIcon(QIcon(QPixmap(16, 16)));
        action.setToolTip(QStringLiteral("Copier"));
        action.setStatusTip(QStringLiteral("Copie la sélection"));
        action.setShortcut(Qt::CTRL | Qt::Key_C);
        QAction item;
        linkToAction(&item, &action);
        QCOMPARE(item.text(), QStringLiteral("C&opier"));
        QCOMPARE(item.icon().cacheKey(), action.icon().cacheKey());
        QCOMPARE(item.toolTip(), QStringLiteral("Copier"));
        QCOMPARE(item.statusTip(), QStringLiteral("Copie la sélection"));
        QCOMPARE(item.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));

        action.setText(QStringLiteral("Autre"));
        action.setEnabled(false);
        action.setShortcut(Qt::CTRL | Qt::Key_K);
        QCOMPARE(item.text(), QStringLiteral("Autre"));
        QVERIFY(!item.isEnabled());
        QCOMPARE(item.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    }

    // A shortcut the item already has before linking wins over the action's. F5 stays on the item
    // even after the action moves from none to F6.
    void ownShortcutStays()
    {
        QAction action(QStringLiteral("Extraire"));
        QAction item;
        item.setShortcut(Qt::Key_F5);
        linkToAction(&item, &action);
        action.setShortcut(Qt::Key_F6);
        QCOMPARE(item.shortcut(), QKeySequence(Qt::Key_F5));
    }

    // The spy counts runs of the action itself. One run happens while it is enabled. After the
    // action is disabled, neither a plain trigger nor one after forcing the item back on may add a
    // run, so the count stays 1.
    void clickRunsTheActionWhileEnabled()
    {
        QAction action(QStringLiteral("Extraire"));
        QAction item;
        linkToAction(&item, &action);
        QSignalSpy ran(&action, &QAction::triggered);
        item.trigger();
        QCOMPARE(ran.size(), 1);
        action.setEnabled(false);
        item.trigger();
        item.setEnabled(true); // even forced on, the item cannot run a disabled action
        item.trigger();
        QCOMPARE(ran.size(), 1);
    }
};

QTEST_MAIN(TestActionLink)
#include "tst_actionlink.moc"
