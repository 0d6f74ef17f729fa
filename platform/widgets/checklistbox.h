// The check list control: a list view over a CheckListModel with one current entry, check
// marks, type-ahead, and signals for what the user did that program changes never raise.
#pragma once

#include "listboxinterface.h"
#include "uniformlistview.h"

class CheckListModel;

class CheckListBox : public UniformListView, public ListBoxInterface
{
    Q_OBJECT

public:
    explicit CheckListBox(QWidget *parent = nullptr);

    [[nodiscard]] CheckListModel *listModel() const { return m_model; }
    // The current entry, or -1 when no entry is selected.
    [[nodiscard]] int itemIndex() const;

    [[nodiscard]] int itemCount() const override;
    [[nodiscard]] QStringView itemText(int index) const override;
    // Makes the entry current and selected, scrolling only when it is not wholly in view; the
    // focus stays where it is and no userSelected is raised. An index out of range does nothing.
    void selectItem(int index) override;

    // Sorting keeps the current entry and the first visible row at the same indexes.
    void setSorted(bool sorted);
    [[nodiscard]] bool isSorted() const;

    using QListView::edit;

Q_SIGNALS:
    // The user selected an entry: mouse press on an entry (also on the current one), arrow,
    // page, Home and End keys, type-ahead.
    void userSelected();
    // The user changed a check mark (left click on the check box, space bar on the current
    // entry); the new state is in place.
    void userToggledCheck();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    // Over every entry, as drawn.
    [[nodiscard]] int measureContentWidth() override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    void onCurrentChanged();

    CheckListModel *m_model;
    int m_userInput = 0;         // depth of user input being handled
    bool m_userSelected = false; // userSelected raised during the present input
};
