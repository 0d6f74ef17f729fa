#include "checklistbox.h"

#include "checklistdelegate.h"
#include "checklistmodel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>

namespace {
// Marks the time a user event is handled, so that selection changes made meanwhile count as the
// user's; the first of nested events starts with nothing reported yet.
[[nodiscard]] auto userInput(int &depth, bool &selected)
{
    if (depth++ == 0)
        selected = false;
    return qScopeGuard([&depth] { --depth; });
}
} // namespace

CheckListBox::CheckListBox(QWidget *parent) : UniformListView(parent), m_model(new CheckListModel(this))
{
    setModel(m_model);
    setItemDelegate(new CheckListDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &CheckListBox::onCurrentChanged);
    // New content starts at its top, as a list box that was emptied and refilled does.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    });
}

int CheckListBox::itemIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

int CheckListBox::itemCount() const
{
    return m_model->rowCount();
}

QStringView CheckListBox::itemText(int index) const
{
    return m_model->text(index);
}

void CheckListBox::selectItem(int index)
{
    if (index < 0 || index >= itemCount())
        return;
    const QModelIndex item = m_model->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item, QAbstractItemView::EnsureVisible);
}

void CheckListBox::setSorted(bool sorted)
{
    m_model->setSorted(sorted);
}

bool CheckListBox::isSorted() const
{
    return m_model->isSorted();
}

void CheckListBox::mousePressEvent(QMouseEvent *event)
{
    // Only the left button selects, as in the list box this control stands for; the right one
    // opens the context menu over the selection as it is.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const auto input = userInput(m_userInput, m_userSelected);
    QListView::mousePressEvent(event);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (!pressed.isValid())
        return;
    // The delegate keeps a press on the check box to itself; the entry is selected all the same.
    if (itemIndex() != pressed.row())
        setCurrentIndex(pressed);
    // A click on the entry that is already current selects it again.
    if (!m_userSelected) {
        m_userSelected = true;
        Q_EMIT userSelected();
    }
}

void CheckListBox::mouseMoveEvent(QMouseEvent *event)
{
    const auto input = userInput(m_userInput, m_userSelected);
    QListView::mouseMoveEvent(event);
}

void CheckListBox::keyPressEvent(QKeyEvent *event)
{
    // The space bar ticks the selected entry only; without one it does nothing.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && itemIndex() < 0) {
        event->accept();
        return;
    }
    const auto input = userInput(m_userInput, m_userSelected);
    QListView::keyPressEvent(event);
}

void CheckListBox::focusInEvent(QFocusEvent *event)
{
    // Qt's view makes its first entry current when it gets the focus without a current entry;
    // here an entry becomes current only when the user or the program makes it so, and the
    // first arrow key then starts at entry 0.
    const bool hadCurrent = currentIndex().isValid();
    QListView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
}

bool CheckListBox::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // User toggles come through here with their event; program changes use setChecked.
    const bool wasChecked = index.isValid() && m_model->isChecked(index.row());
    const bool handled = QListView::edit(index, trigger, event);
    if (event && index.isValid() && m_model->isChecked(index.row()) != wasChecked)
        Q_EMIT userToggledCheck();
    return handled;
}

int CheckListBox::measureContentWidth()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return static_cast<CheckListDelegate *>(itemDelegate())->widestRowWidth(option, *m_model);
}

void CheckListBox::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                               const QList<int> &roles)
{
    // A check mark never changes the size of a row: repaint the row without the list view's
    // layout of every row, which takes a third of a second at ten million entries.
    if (roles == QList<int>{Qt::CheckStateRole}) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

void CheckListBox::onCurrentChanged()
{
    if (m_userInput > 0) {
        m_userSelected = true;
        Q_EMIT userSelected();
    }
}
