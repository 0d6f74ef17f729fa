// Binds a menu item to an action: the item shows the action's caption, image, hint and enabled
// state, takes its shortcut unless it has one of its own, and clicking it runs the action.
#pragma once

class QAction;

// Call after the item's own shortcut, if any, has been set.
void linkToAction(QAction *item, QAction *action);
