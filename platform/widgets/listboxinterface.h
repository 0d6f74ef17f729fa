// What a search needs of any list box: its entries and a way to select one.
#pragma once

#include <QStringView>

class ListBoxInterface
{
public:
    virtual ~ListBoxInterface() = default;
    [[nodiscard]] virtual int itemCount() const = 0;
    // Stays valid until the list changes. Safe to call from several threads at once while the
    // list is not changed.
    [[nodiscard]] virtual QStringView itemText(int index) const = 0;
    // A selection by the program: raises no "user selected" signal, scrolls only when needed.
    virtual void selectItem(int index) = 0;
};
