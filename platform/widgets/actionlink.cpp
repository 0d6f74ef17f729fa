/*
 * Keeps a menu item showing an action's caption, icon, tips, enabled state and shortcut, and makes
 * triggering the item trigger the action.
 */
#include "actionlink.h"

#include <QAction>

void linkToAction(QAction *item, QAction *action)
{
    // Read before the first update, so a shortcut copied from the action is never taken for the
    // item's own.
    const bool ownShortcut = !item->shortcut().isEmpty();
    const auto update = [item, action, ownShortcut] {
        item->setText(action->text());
        item->setIcon(action->icon());
        item->setToolTip(action->toolTip());
        item->setStatusTip(action->statusTip());
        item->setEnabled(action->isEnabled());
        if (!ownShortcut)
            item->setShortcut(action->shortcut());
    };
    update();
    QObject::connect(action, &QAction::changed, item, update);
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
}
