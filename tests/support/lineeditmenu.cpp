#include "lineeditmenu.h"

#include <algorithm>
#include <memory>
#include <QAction>
#include <QLineEdit>
#include <QMenu>

bool pasteFromOwnMenu(QLineEdit &edit)
{
    // The standard menu is created anew for the caller and is deleted here.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QList<QAction *> items = menu->actions();
    const auto paste = std::find_if(items.begin(), items.end(), [](const QAction *item) {
        // The item's text may carry its shortcut after the label, so only the start is compared.
        return item->text().startsWith(QLatin1String("&Paste"));
    });
    if (paste == items.end())
        return false;
    (*paste)->trigger();
    return true;
}
