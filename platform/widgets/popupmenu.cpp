#include "popupmenu.h"

#include "shortcuttext.h"

#include <QStyleOptionMenuItem>

PopupMenu::PopupMenu(QWidget *parent) : QMenu(parent) {}

void PopupMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    // QMenu appends the shortcut after a tab in Qt's own words; only that part is replaced, and
    // the menu's width, measured on Qt's longer text ("Shift+" against "Maj+"), still fits.
    const QKeySequence shortcut = action->shortcut();
    const QString qtText = QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
    if (!shortcut.isEmpty() && option->text.endsWith(qtText))
        option->text = option->text.chopped(qtText.size() - 1) + shortcutText(shortcut);
    if (option->menuItemType == QStyleOptionMenuItem::DefaultItem) {
        option->font.setBold(true);
        // QMenu measures the caption with these metrics: the bold caption must fit.
        option->fontMetrics = QFontMetrics(option->font);
    }
}
