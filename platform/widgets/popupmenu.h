// The context menu: a QMenu that writes shortcuts in French and draws its default item in bold
// whatever the style or style sheet in use.
#pragma once

#include <QMenu>

class PopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit PopupMenu(QWidget *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};
